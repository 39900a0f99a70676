#include "update/EndUpdateRun.h"

namespace vp {

UpdateExit EndUpdateRun(std::unique_ptr<UpdateRun> run, UpdateEnding ending,
                        const SpawnFunction& spawn) {
    bool restart = run != nullptr && run->restartWanted();
    std::string programPath = run != nullptr ? run->programPath() : std::string();
    run.reset(); // every transfer is cancelled before anything is started
    if (ending == UpdateEnding::CloseButton)
        return UpdateExit::Quit;
    if (!restart)
        return UpdateExit::Continue;
    // The files on disk are the new version now; this process is the old one and must go,
    // whether or not the new one could be started.
    RestartProgram(programPath, spawn);
    return UpdateExit::Quit;
}

} // namespace vp
