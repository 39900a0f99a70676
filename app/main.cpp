// Vorplex: the data folder becomes the current directory before anything else, then the
// application object starts the program, the event loop runs it, and the exit ends it.
#include "app/DataDirectory.h"
#include "app/ui/CVorplexApp.h"
#include "update/ProgramRestart.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    using namespace vp;
    // Read before an update can move the program's file away.
    const std::string programPath = RunningProgramPath();
    std::string error;
    if (!EnterDataDirectory(error)) {
        std::fprintf(stderr, "vorplex: cannot use the data folder: %s\n", error.c_str());
        return 1;
    }

    QApplication application(argc, argv);
    application.setApplicationName("Vorplex");
    application.setDesktopFileName("org.vorplex.Vorplex");
    application.setQuitOnLastWindowClosed(false); // the panel hides; only the frame's close ends

    AppParts parts;
    CVorplexApp app(programPath, std::move(parts));
    if (!app.InitInstance())
        return app.ExitInstance();
    application.exec();
    return app.ExitInstance();
}
