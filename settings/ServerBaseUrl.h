// The address of the program's web server ("http://host:port", no trailing slash), from the
// "domain" of Config.ini or the built-in default of the build. Read once per process on the
// user-interface thread; every server path is appended to it directly.
#pragma once

#include <string>
#include <string_view>

namespace vp {

// The built-in address, a setting of the build (VP_DEFAULT_SERVER_URL); empty when the build
// names no server.
const char* DefaultServerUrl();

// Reads the file and builds the address: the default unless [main] has a non-empty "domain";
// "http://" is put in front of a value that starts with neither "http://" nor "https://". The
// empty text when neither the file nor the build names a server.
std::string LoadServerBaseUrl(const std::string& configPath);
// The same over the file's text already in memory.
std::string ServerBaseUrlFromText(std::string_view configText);

// LoadServerBaseUrl of MakeAppPath("Config.ini"), read on the first call and kept for the run.
const std::string& ServerBaseUrl();

// Whether a server is configured at all; without one the self-update is not run.
bool HasServerAddress();

// The update folder on the server: ServerBaseUrl() followed by "/static/update/".
std::string UpdateFolderUrl();

} // namespace vp
