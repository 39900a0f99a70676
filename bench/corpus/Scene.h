// A recorded screen of the benchmark corpus: a fixed number of 1920 x 1080 frames at 10 per
// second, each a pure function of its index. A scene is built once on the main thread; after
// that paint() may run on several threads at once, each on its own picture.
#pragma once

#include <QImage>

#include <memory>
#include <string>

namespace vp::corpus {

class Scene {
public:
    virtual ~Scene() = default;
    virtual int frameCount() const = 0;
    // Paints the whole screen of frame `index` (0 <= index < frameCount()) on a 1920 x 1080
    // RGB32 picture.
    virtual void paint(QImage& screen, int index) const = 0;
};

std::unique_ptr<Scene> MakeCodeScene();    // an editor scrolling one line a frame
std::unique_ptr<Scene> MakeDesktopScene(); // a window dragged about, menus opening
std::unique_ptr<Scene> MakeTypingScene();  // a page on which characters appear
std::unique_ptr<Scene> MakeVideoScene();   // a player showing a panning landscape
std::unique_ptr<Scene> MakeMixScene();     // 30 s switching between the four

// Where the video scene's picture sits on its screen.
QRect VideoContentRect();

// The scene of that name ("code", "desktop", "typing", "video", "mix"), or null.
std::unique_ptr<Scene> MakeScene(const std::string& name);

} // namespace vp::corpus
