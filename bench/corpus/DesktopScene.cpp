// A desktop: wallpaper, icons, a file manager that stays put and a notes window that the pointer
// drags about by its title bar; between the drags a menu drops from the notes window's menu bar
// and later a context menu opens on the desktop, the hovered item moving down each.
#include "bench/corpus/CorpusPainting.h"
#include "bench/corpus/Scene.h"

#include <QStringList>

#include <cmath>

namespace vp::corpus {

namespace {

constexpr int kNotesWidth = 760, kNotesHeight = 520;

// A point the pointer passes at a given frame. Frames in the table must strictly increase, because
// pointerAt divides by the distance between neighbours.
struct Key {
    int frame;
    double x, y; // the pointer
};

// The pointer's path; during the drags the notes window follows it.
const Key kPath[] = {{0, 980, 620},  {10, 330, 218},  {40, 820, 400}, {44, 820, 400},
                     {47, 772, 430}, {60, 800, 600},  {64, 470, 240}, {68, 470, 240},
                     {86, 500, 560}, {90, 1500, 700}, {99, 1520, 880}};
// These bounds repeat frames of kPath, so each drag begins and ends on a key. Moving a key means
// moving its bound as well.
constexpr int kDragOneFrom = 10, kDragOneTo = 40, kDragTwoFrom = 68, kDragTwoTo = 86;
// kMenuTo is exclusive: the menu is open for the 13 frames 47 to 59. The context menu has no end
// and stays up until the scene is over.
constexpr int kMenuFrom = 47, kMenuTo = 60, kContextFrom = 90;
constexpr double kGrabX = 130, kGrabY = 18; // where the title bar is held

// Finds the pair of keys around the frame and eases between them. A frame that sits on a key
// belongs to the earlier pair, with t = 1, which gives the same point as t = 0 in the next pair.
QPointF pointerAt(int frame) {
    for (size_t i = 0; i + 1 < std::size(kPath); ++i) {
        const Key &a = kPath[i], &b = kPath[i + 1];
        if (frame >= a.frame && frame <= b.frame) {
            const double t = Ease(double(frame - a.frame) / double(b.frame - a.frame));
            // A hand never moves in a straight line: a small sideways bow.
            const double bow = std::sin(t * M_PI) * 24;
            // The bow vanishes at both ends, so the keys themselves are still reached. Halfway
            // from frame 10 to 40, at frame 25, the straight line gives (575, 309) and the bow of
            // 24 makes it (599, 297).
            return {Mix(a.x, b.x, t) + bow, Mix(a.y, b.y, t) - bow * 0.5};
        }
    }
    // Serves frames outside the table. The scene's own frames, 0 to 99, all return from the loop.
    return {kPath[std::size(kPath) - 1].x, kPath[std::size(kPath) - 1].y};
}

// Top left corner of the notes window. It is derived from the pointer rather than stored, which
// keeps every frame independent of the ones before it: outside a drag the frame is replaced by a
// drag's first or last one, and the window rests where the pointer was then.
QPoint notesAt(int frame) {
    int held = frame;
    if (frame < kDragOneFrom)
        held = kDragOneFrom;
    else if (frame > kDragOneTo && frame < kDragTwoFrom)
        held = kDragOneTo;
    else if (frame > kDragTwoTo)
        held = kDragTwoTo;
    // At frame 0 the held frame is 10, where the pointer is at (330, 218), so the window stands at
    // (200, 200). At frame 95 it is 86, which gives (370, 542).
    const QPointF grip = pointerAt(held);
    return {static_cast<int>(std::lround(grip.x() - kGrabX)),
            static_cast<int>(std::lround(grip.y() - kGrabY))};
}

void paintMenu(QPainter& painter, QPoint at, const QStringList& items, int hovered) {
    // Six pixels of padding above and below the 30-pixel rows: eight items make a box 252 pixels
    // high.
    const QRect box(at.x(), at.y(), 240, 12 + items.size() * 30);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(box.translated(3, 5), 6, 6);
    painter.setBrush(QColor(252, 252, 252));
    painter.setPen(QColor(200, 200, 200));
    painter.drawRoundedRect(box, 6, 6);
    painter.setFont(SansFont(14));
    for (int i = 0; i < items.size(); ++i) {
        const QRect row(box.left() + 4, box.top() + 6 + i * 30, box.width() - 8, 30);
        // The pen is set in both branches, since the white of a hovered row would otherwise carry
        // over to the rows after it. A hovered index outside the list highlights nothing.
        if (i == hovered) {
            painter.fillRect(row, QColor(52, 120, 246));
            painter.setPen(Qt::white);
        } else {
            painter.setPen(QColor(30, 30, 30));
        }
        painter.drawText(row.adjusted(14, 0, -10, 0), Qt::AlignVCenter, items[i]);
    }
    painter.restore();
}

// Has no fields: all that changes between frames is worked out from the index, so threads share
// nothing but constants.
class DesktopScene : public Scene {
public:
    // The 100 frames end on the last key of kPath, frame 99; a longer scene would leave the
    // pointer standing there.
    int frameCount() const override { return 10 * kFramesPerSecond; }

    void paint(QImage& screen, int index) const override {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintWallpaper(painter, screen.rect());

        const char* const icons[] = {"Home",        "Trash",     "Projects",
                                     "Screenshots", "notes.txt", "report.pdf"};
        const QColor iconColours[] = {QColor(90, 160, 230),  QColor(160, 160, 170),
                                      QColor(240, 190, 80),  QColor(240, 190, 80),
                                      QColor(245, 245, 245), QColor(220, 70, 60)};
        painter.setFont(SansFont(13));
        for (int i = 0; i < 6; ++i) {
            const QRect icon(36, 30 + i * 110, 56, 56);
            painter.setPen(Qt::NoPen);
            painter.setBrush(iconColours[i]);
            painter.drawRoundedRect(icon, 10, 10);
            // The label needs a pen again, as the icon above it was drawn without an outline.
            painter.setPen(Qt::white);
            painter.drawText(QRect(4, icon.bottom() + 4, 120, 22), Qt::AlignHCenter,
                             QString::fromLatin1(icons[i]));
        }

        // From here on the order is the stacking order: the files lie under the notes window, and
        // menus open above both.
        paintFiles(painter);
        paintNotes(painter, notesAt(index), index);
        // paintNotes tests the same range to highlight File, so the highlight and the open menu
        // appear and vanish together.
        if (index >= kMenuFrom && index < kMenuTo) {
            const QPoint origin = notesAt(index);
            // 36 rows of title bar and 30 of menu bar put the menu's top on the lower edge of the
            // menu bar.
            paintMenu(painter, origin + QPoint(62, 36 + 30),
                      {"New", "Open…", "Open Recent", "Save", "Save As…", "Export as PDF", "Print…",
                       "Close Window"},
                      (index - kMenuFrom) / 2);
        }
        // Opens at (1500, 700), where kPath has the pointer at frame 90. The hovered item advances
        // every second frame, from item 0 to item 4 at frame 99.
        if (index >= kContextFrom)
            paintMenu(painter, QPoint(1500, 700),
                      {"New Folder", "New Document", "Paste", "Sort By", "Show Desktop in Files",
                       "Change Background…"},
                      (index - kContextFrom) / 2);
        // Must follow the windows: after the second drag the notes window reaches down to row
        // 1062, past the taskbar's top at 1032. The pointer goes last so that nothing hides it.
        PaintTaskbar(painter, index);
        PaintPointer(painter, pointerAt(index));
    }

private:
    static void paintFiles(QPainter& painter) {
        const QRect content =
            PaintWindow(painter, QRect(980, 140, 820, 560), QStringLiteral("Projects"), false);
        // Ends eight rows early to leave the window's rounded bottom corner visible.
        painter.fillRect(QRect(content.left(), content.top(), 200, content.height() - 8),
                         QColor(236, 238, 242));
        painter.setFont(SansFont(13));
        const char* const places[] = {"Recent",    "Home",     "Desktop", "Documents",
                                      "Downloads", "Pictures", "Videos"};
        for (int i = 0; i < 7; ++i) {
            painter.setPen(QColor(60, 60, 60));
            painter.drawText(QRect(content.left() + 20, content.top() + 14 + i * 30, 170, 30),
                             Qt::AlignVCenter, QString::fromLatin1(places[i]));
        }
        // Seeded anew on each call, so the sizes and dates are identical in every frame. A
        // generator that lived longer would make the list flicker and tie frames to the order they
        // are painted in.
        Rng rng(7);
        for (int i = 0; i < 15; ++i) {
            const QRect row(content.left() + 210, content.top() + 10 + i * 32, 600, 32);
            if (i % 2 == 1)
                painter.fillRect(row, QColor(240, 240, 243));
            painter.setPen(QColor(40, 40, 40));
            painter.drawText(row.adjusted(12, 0, 0, 0), Qt::AlignVCenter,
                             QString::asprintf("recording-%02d.gif", i + 1));
            painter.setPen(QColor(120, 120, 120));
            // Sizes range from 1.0 to 3.9 MB.
            painter.drawText(row.adjusted(300, 0, 0, 0), Qt::AlignVCenter,
                             QString::asprintf("%d.%d MB", 1 + rng.below(3), rng.below(10)));
            // Days stop at 28 and hours run from 10 to 19, so each draw is a valid date and time.
            painter.drawText(row.adjusted(420, 0, 0, 0), Qt::AlignVCenter,
                             QString::asprintf("2026-12-%02d 1%d:%02d", 1 + rng.below(28),
                                               rng.below(10), rng.below(60)));
        }
    }

    // The index matters only for the highlighted menu; the position comes from the caller.
    static void paintNotes(QPainter& painter, QPoint at, int index) {
        const QRect content = PaintWindow(painter, QRect(at, QSize(kNotesWidth, kNotesHeight)),
                                          QStringLiteral("notes.txt — Text Editor"), true);
        painter.fillRect(QRect(content.left(), content.top(), content.width(), 30),
                         QColor(238, 238, 240));
        painter.setFont(SansFont(14));
        const char* const menus[] = {"File", "Edit", "View", "Search", "Help"};
        for (int i = 0; i < 5; ++i) {
            const QRect item(content.left() + 10 + i * 64, content.top(), 60, 30);
            if (i == 0 && index >= kMenuFrom && index < kMenuTo)
                painter.fillRect(item, QColor(210, 214, 222));
            painter.setPen(QColor(40, 40, 40));
            painter.drawText(item, Qt::AlignCenter, QString::fromLatin1(menus[i]));
        }
        // Between the menu bar and the last eight rows, which keep the rounded corners.
        const QRect page = content.adjusted(0, 30, 0, -8);
        painter.fillRect(page, Qt::white);
        painter.setFont(MonoFont(14));
        painter.setPen(QColor(30, 30, 30));
        const char* const text[] = {"Shopping list and things to do this week",
                                    "",
                                    "- milk, bread, coffee beans (the dark ones)",
                                    "- return the library books by Friday",
                                    "- call about the heating: 0171 555 0134",
                                    "- fix the bike's back light",
                                    "",
                                    "Meeting notes, Tuesday",
                                    "  * size target stays at 1, 2 and 3 MB",
                                    "  * ask about the new palette",
                                    "  * next review in two weeks",
                                    "",
                                    "Ideas:",
                                    "  a shorter way home through the park",
                                    "  the blue mug, not the red one"};
        // The points are baselines, 24 pixels apart. Empty strings draw nothing but still take up
        // their line.
        for (int i = 0; i < 15; ++i)
            painter.drawText(QPoint(page.left() + 16, page.top() + 26 + i * 24),
                             QString::fromLatin1(text[i]));
    }
};

} // namespace

std::unique_ptr<Scene> MakeDesktopScene() {
    return std::make_unique<DesktopScene>();
}

} // namespace vp::corpus
