// Starting the browser engine only when a page first needs it. The engine refuses to run as root
// with its sandbox on, so the sandbox is switched off for root processes only (tests, CI);
// a normal user always keeps it. User-interface thread.
#pragma once

namespace vp {

// Prepares the engine's environment before the first browser is made; called by every browser
// control, and may be called earlier (before the application object) by the program.
void PrepareWebEngine();

// True once a browser has been created in this process.
bool WebEngineStarted();

} // namespace vp
