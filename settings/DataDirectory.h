// Where the program keeps its data on Linux: ${XDG_DATA_HOME:-~/.local/share}/Vorplex. The program
// makes that folder its current (start-up) directory before anything else, so a launcher that
// starts it in the home folder never gets "movies", "gif" or "temp" there. Start-up thread only.
#pragma once

#include <string>

namespace vp {

// The data folder named by the environment: XDG_DATA_HOME when it is an absolute path, else
// HOME/.local/share, followed by "/Vorplex"; empty when neither gives a place.
std::string DataDirectoryPath();

// Creates the data folder with its parents when it is missing, private to the user (the
// command-line tool keeps the restore token there before the program ever ran). False, with the
// reason in `error`, when there is no place for it or it cannot be created.
bool CreateDataDirectory(std::string& error);

// Creates the data folder with its parents (private to the user) and makes it the current
// directory. False, with the reason in `error`, when it cannot be created or entered.
bool EnterDataDirectory(std::string& error);

} // namespace vp
