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

// Called before the application object: the engine draws its pages in software, and no OpenGL
// is set up in this process. Otherwise merely linking the engine makes the application object
// create a shared OpenGL context, which loads the system's (software) OpenGL driver, some 50 MB,
// into a program that may never show a page. A user's own QT_XCB_GL_INTEGRATION is kept.
void ChooseSoftwareRendering();
// Called once the application object exists: the setting that kept OpenGL out is taken back from
// the environment, so programs started from here (a file manager) do not inherit it.
void SoftwareRenderingChosen();

} // namespace vp
