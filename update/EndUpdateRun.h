// How the update dialog ends and what that means for the start-up: the run is ended first, and
// after an installed update the new copy of the program is started before this one quits.
// Called once by the update dialog on the user-interface thread.
#pragma once

#include "update/ProgramRestart.h"
#include "update/UpdateRun.h"

#include <memory>

namespace vp {

enum class UpdateEnding { UseNow, CloseButton }; // button 2 (or Esc), or the close button 1006
enum class UpdateExit { Continue, Quit };        // the dialog's OK and Cancel

// Ends (deletes) the run. With UseNow after an installed update the program at the run's
// programPath is started again through spawn and the start-up quits; otherwise UseNow
// continues into the program. The close button always quits, without a restart.
UpdateExit EndUpdateRun(std::unique_ptr<UpdateRun> run, UpdateEnding ending,
                        const SpawnFunction& spawn = SpawnDetached);

} // namespace vp
