// Thirty seconds of switching between applications: code scrolling with a small video playing in
// a corner, then the desktop with its drag and menus, the page being typed and the video player.
// Each part starts where a user would switch to it, so the cuts land mid-scene.
#include "bench/corpus/CorpusPainting.h"
#include "bench/corpus/Scene.h"

namespace vp::corpus {

namespace {

struct Part {
    int firstFrame; // of the mix
    int sceneIndex; // 0 code, 1 desktop, 2 typing, 3 video
    int sceneFrame; // the scene's frame shown at firstFrame
};

const Part kParts[] = {{0, 0, 0}, {80, 1, 10}, {150, 2, 0}, {220, 3, 10}};

class MixScene : public Scene {
public:
    MixScene() {
        m_scenes[0] = MakeCodeScene();
        m_scenes[1] = MakeDesktopScene();
        m_scenes[2] = MakeTypingScene();
        m_scenes[3] = MakeVideoScene();
    }

    int frameCount() const override { return 30 * kFramesPerSecond; }

    void paint(QImage& screen, int index) const override {
        const Part* part = &kParts[0];
        for (const Part& candidate : kParts)
            if (index >= candidate.firstFrame)
                part = &candidate;
        const int sceneFrame = part->sceneFrame + index - part->firstFrame;
        m_scenes[static_cast<size_t>(part->sceneIndex)]->paint(screen, sceneFrame);
        if (part->sceneIndex != 0)
            return;
        // The code part shares the screen with a small player showing the same film.
        QImage film(screen.size(), QImage::Format_RGB32);
        m_scenes[3]->paint(film, sceneFrame);
        const QRect window(1380, 700, 500, 36 + 281);
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect content = PaintWindow(painter, window, QStringLiteral("Videos"), false);
        painter.drawImage(QRectF(content.adjusted(0, 0, 0, -1)), film, QRectF(VideoContentRect()));
    }

private:
    std::unique_ptr<Scene> m_scenes[4];
};

} // namespace

std::unique_ptr<Scene> MakeMixScene() {
    return std::make_unique<MixScene>();
}

std::unique_ptr<Scene> MakeScene(const std::string& name) {
    if (name == "code")
        return MakeCodeScene();
    if (name == "desktop")
        return MakeDesktopScene();
    if (name == "typing")
        return MakeTypingScene();
    if (name == "video")
        return MakeVideoScene();
    if (name == "mix")
        return MakeMixScene();
    return nullptr;
}

} // namespace vp::corpus
