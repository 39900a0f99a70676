/*
 * Builds a window of sample controls and puts them in chosen looks by setting their public fields
 * instead of waiting for input. onInitDialog creates them, mostly through addBar and heading, and
 * keeps the pointers that hoverCloseBox and tooltipBar need later. hoverCloseBox sends made-up
 * mouse events for looks that come from the tab strips' own handling. The start button is live:
 * its command reaches onCommand, which writes a click count into the label overlay.
 */
#include "tools/gallery/GalleryDlg.h"

#include "platform/Resources.h"
#include "toolkit/ui/CDib.h"
#include "toolkit/ui/CDlgView.h"
#include "toolkit/ui/CStaticBar.h"
#include "toolkit/ui/ControlLayout.h"
#include "toolkit/ui/TextRenderer.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <string>

namespace vp {

namespace {

// These ids tie the template's controls to the overlays attached in onInitDialog and to the test
// in onCommand, so all three must use the same ones.
constexpr int kStartButton = 1068;
constexpr int kStatusLabel = 1013;

const DialogTemplate kGalleryTemplate{
    900,
    780,
    500,
    "Vorplex 控件一览",
    {
        {kStartButton, ControlKind::Button, "开始录像", Rect::fromSize(20, 436, 210, 30)},
        {kStatusLabel, ControlKind::Label, "为QQ、微博和贴吧进行优化",
         Rect::fromSize(250, 436, 196, 30)},
    },
};

// A page of the tab strip showing a picture drawn from a canvas, stretched, in a dark scroll host.
class CanvasPage : public CDlgView {
public:
    explicit CanvasPage(QWidget* parent) : CDlgView(parent) {
        CCanvas canvas(16, 8);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // Red grows with x and green with y: the last cell (15, 7) has r = 40 + 180 = 220
                // and g = 60 + 140 = 200. Both stay below 256, so no channel spills into its
                // neighbour when packed; a larger canvas would need smaller steps.
                const uint32_t r = 40 + x * 12, g = 60 + y * 20, b = 90;
                canvas.pixels[static_cast<size_t>(y * canvas.width + x)] = r << 16 | g << 8 | b;
            }
        }
        m_dib.build(canvas);
        setScrollSizes(280, 150);
        auto* picture = new CStaticBar(content());
        picture->setGeometry(10, 10, 196, 96);
        // Has the size of the bar above. The inner block destroys the painter, which ends the
        // painting before the image is handed to the bar.
        QImage image(196, 96, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            m_dib.draw(painter, 196, 96, canvas.width, canvas.height);
        }
        picture->spriteImage = image;
        picture->spriteLoaded = true;
        picture->fitSprite = true;
        auto* status = new CStaticBar(content());
        status->setGeometry(10, 108, 198, 20);
        status->progressColour = 0x83C02E;
        status->setText("最优色彩匹配");
        status->setProgress(0.6f);
    }

private:
    CDib m_dib;
};

} // namespace

GalleryDlg::GalleryDlg() : Dialog(kGalleryTemplate, nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
}

GalleryDlg::~GalleryDlg() = default;

// Returns the bar so that the caller can set its state fields; what the caller leaves alone keeps
// the control's defaults, as the plain label in onInitDialog does.
CStaticBar* GalleryDlg::addBar(int left, int top, int width, int height, const char* caption) {
    auto* bar = new CStaticBar(this);
    bar->setGeometry(left, top, width, height);
    bar->setText(caption);
    return bar;
}

void GalleryDlg::heading(int left, int top, const char* caption) {
    CStaticBar* bar = addBar(left, top, 200, 20, caption);
    bar->fillColour = kDarkBackground;
    bar->textColour = 0xAAAAAA;
    // In TextRenderer's numbering 3 is row 1, column 0: middle left, so headings line up with the
    // bars below them.
    bar->textStyle.alignment = 3;
}

// Coordinates are absolute, so moving a section means moving its heading and its bars together.
// Both tab strips and the tooltip bar must exist when this ends, as hoverCloseBox and main use
// them without a null check.
void GalleryDlg::onInitDialog() {
    // Buttons and labels in their states.
    heading(20, 46, "按钮与标签");
    CStaticBar* normal = addBar(20, 68, 80, 30, "普通");
    normal->interactive = true;
    CStaticBar* hovered = addBar(106, 68, 80, 30, "悬停");
    hovered->interactive = true;
    hovered->hover = true;
    CStaticBar* disabled = addBar(192, 68, 80, 30, "禁用");
    disabled->interactive = true;
    disabled->enabled = false;
    addBar(278, 68, 80, 30, "标签");
    CStaticBar* darkLabel = addBar(364, 68, 80, 30, "帧/秒");
    darkLabel->fillColour = kDarkBackground;

    // Progress bars, as a converting tile shows them.
    heading(20, 110, "进度");
    const char* stages[] = {"视频生成", "压缩到最小", "保存GIF文件"};
    const float fractions[] = {0.0f, 0.35f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // A step of 142 leaves 6 pixels between bars 136 wide: they start at 20, 162 and 304. The
        // fractions cover empty, partly filled and full.
        CStaticBar* bar = addBar(20 + i * 142, 132, 136, 20, stages[i]);
        bar->progressColour = i == 1 ? 0xB1C4E6 : 0x83C02E;
        bar->setProgress(fractions[i]);
    }

    // Sprite buttons on the settings dialog's picture, normal and hovered frames.
    heading(20, 166, "图片按钮");
    const QImage sprite = loadPngResource(192);
    const char* sizes[] = {"1M", "2M", "3M", "QQ表情"};
    for (int i = 0; i < 4; ++i) {
        CStaticBar* bar = addBar(20 + i * 70, 188, 60, 24, sizes[i]);
        bar->interactive = true;
        bar->spriteImage = sprite;
        bar->spriteLoaded = true;
        // The picture holds its two frames side by side, as the button attach expects.
        bar->spriteColumns = 2;
        bar->spriteRows = 1;
        // Index 1 is the second of the two columns, so the second and fourth buttons show the
        // hovered frame without any pointer.
        bar->frameIndex = i == 1 || i == 3 ? 1 : 0;
    }

    // Icon buttons as on the recorder panel, with a live tooltip on the start button.
    heading(20, 230, "图标按钮");
    const int icons[] = {168, 167, 166};
    for (int i = 0; i < 3; ++i) {
        CStaticBar* bar = addBar(20 + i * 22, 252, 20, 20, "");
        bar->interactive = true;
        // The same colour with and without hover keeps the background still, which leaves the icon
        // to show the state.
        bar->hoverFillColour = kDarkBackground;
        bar->fillColour = kDarkBackground;
        bar->iconImage = loadPngResource(icons[i]);
        bar->hasIcon = true;
        bar->hover = i == 2;
    }
    const int sources[] = {170, 173};
    for (int i = 0; i < 2; ++i) {
        CStaticBar* bar = addBar(100 + i * 44, 247, 40, 30, "");
        bar->interactive = true;
        bar->fillColour = kDarkBackground;
        bar->hoverFillColour = kDarkBackground;
        bar->iconImage = loadPngResource(sources[i]);
        bar->hasIcon = true;
    }
    // main rests the pointer at (150, 20) inside this bar to open the tooltip, so the bar must
    // stay larger than that point.
    m_tooltipBar = addBar(200, 247, 210, 30, "录像(CTRL+F9)");
    m_tooltipBar->interactive = true;
    m_tooltipBar->textStyle.face = "微软雅黑";
    m_tooltipBar->tooltip = "开始录像，录制全屏游戏画面可通过快捷键";

    // Overlay pictures and the attached overlays.
    heading(20, 330, "叠加图片");
    CStaticBar* withOverlay = addBar(20, 352, 120, 40, "");
    withOverlay->overlayImage = loadPngResource(170);
    withOverlay->showOverlay = true;
    CStaticBar* iconAndText = addBar(146, 352, 150, 40, "选择屏幕区域");
    iconAndText->iconImage = loadPngResource(173);
    iconAndText->hasIcon = true;
    iconAndText->textStyle.alignment = 3;

    heading(20, 414, "覆盖在对话框控件上");
    // The overlays find their controls by id, so the template's controls must already exist here.
    m_buttonOverlay.attachAsButton(*this, kStartButton, "");
    m_buttonOverlay.bar.textStyle.face = "微软雅黑";
    m_labelOverlay.attachAsLabel(*this, kStatusLabel, "");
    m_labelOverlay.bar.fillColour = 0x4E4E4E;

    // Tabs with close boxes, one title cut, one page drawn from a canvas.
    heading(470, 46, "标签页");
    m_tabs = new CTabDlg(this);
    m_tabs->create();
    m_tabs->setGeometry(470, 68, 290, 260);
    const char* titles[] = {"我的作品", "分享", "一个很长很长很长的页面标题"};
    for (int i = 0; i < 3; ++i) {
        auto* page = new ANY_TAB_PAGE;
        if (i == 0) {
            page->page = new CanvasPage(m_tabs);
        } else {
            auto* empty = new CDlgView(m_tabs);
            page->page = empty;
        }
        m_tabs->tab.addPage(page, titles[i], 1, i == 0 ? 0 : 1);
    }
    // The first tab is selected so that tab 1, whose close box hoverCloseBox points at, stays
    // unselected.
    m_tabs->tab.selectPage(0);
    m_tabs->show();

    heading(470, 346, "窄标签不显示标题，关闭框按下");
    auto* narrow = new CTabDlg(this);
    narrow->create();
    narrow->setGeometry(470, 368, 290, 60);
    // Five tabs in the 290 pixels that hold three above: an even share is 58 pixels each instead
    // of 96, which is what makes them narrow.
    for (int i = 0; i < 5; ++i) {
        auto* page = new ANY_TAB_PAGE;
        page->page = new QWidget(narrow);
        narrow->tab.addPage(page, "很窄的标签", 1, 1);
    }
    narrow->show();
    m_narrowTabs = narrow;
}

// Call it after onInitDialog, since both strip pointers are null until then. sendEvent delivers at
// once, so the events can live on the stack and the strips have reacted by the time this returns.
void GalleryDlg::hoverCloseBox() {
    // The wide strip: the pointer over the close box of an unselected tab.
    CPageTab& strip = m_tabs->tab;
    Rect box = tabstrip::closeBoxRect(1, strip.tabWidth());
    // Aims 8 pixels into the box from its top-left corner, in the strip's own coordinates; the
    // global position is derived from the same point so that the two agree.
    QPointF at(box.left + 8, box.top + 8);
    QMouseEvent move(QEvent::MouseMove, at, strip.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &move);

    // The narrow strip: the close box of the selected tab held down.
    CPageTab& narrow = m_narrowTabs->tab;
    // Asks the strip for its selected tab, because onInitDialog makes no explicit selection on the
    // narrow one.
    box = tabstrip::closeBoxRect(narrow.selectedIndex(), narrow.tabWidth());
    at = QPointF(box.left + 8, box.top + 8);
    QMouseEvent hover(QEvent::MouseMove, at, narrow.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&narrow, &hover);
    // The move comes first, as with a real mouse. No release follows, so the box is left held
    // down.
    QMouseEvent press(QEvent::MouseButtonPress, at, narrow.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&narrow, &press);
}

void GalleryDlg::onCommand(int id) {
    if (id == kStartButton) {
        // Counts before formatting, so the first click shows 1.
        m_labelOverlay.setOverlayText("点击了 " + std::to_string(++m_clicks) + " 次");
    }
}

void GalleryDlg::onPaint(QPainter& painter) {
    // The values follow the field order of TextStyle: face, size, hint, shadow, bold, colour,
    // alignment. Reordering that struct would change this title.
    const TextStyle title{"微软雅黑", 18, 4, false, true, 0x83C02E, 3};
    DrawText(painter, "Vorplex 控件一览", title, 16, 0, 400, 40);
}

} // namespace vp
