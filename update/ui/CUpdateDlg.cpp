#include "update/ui/CUpdateDlg.h"

#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/qt/Translations.h"
#include "toolkit/ui/TextRenderer.h"
#include "update/EndUpdateRun.h"
#include "web/ui/CHtmlCtrl.h"

#include <QPainter>

namespace vp {

namespace {

constexpr int kW = 500;
constexpr int kH = 240;
constexpr uint32_t kStatusColour = 0x83C02E; // RGB(131, 192, 46)

DialogTemplate updateTemplate(const std::string& title) {
    return {
        CUpdateDlg::kTemplateId,
        kW,
        kH,
        title,
        {
            {CUpdateDlg::kStatusLabel, ControlKind::Static, translatedText("Update", "检查更新"),
             Rect::fromSize(2, kH - 32, 380, 30)},
            {kIdCancel, ControlKind::Static, translatedText("Update", "取消"),
             Rect::fromSize(kW - 102, kH - 32, 100, 30)},
            {CUpdateDlg::kCloseButton, ControlKind::Static, "", Rect::fromSize(kW - 22, 2, 20, 20)},
        }};
}

} // namespace

CUpdateDlg::CUpdateDlg(std::string baseUrl, std::string programPath, const GameProfile& profile,
                       SpawnFunction spawn, QWidget* parent)
    : Dialog(updateTemplate(profile.alias), parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_baseUrl(std::move(baseUrl)), m_programPath(std::move(programPath)), m_profile(profile),
      m_spawn(std::move(spawn)), m_driveRun([this] { driveRun(); }) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
}

CUpdateDlg::~CUpdateDlg() {
    m_driveRun.stop();
}

void CUpdateDlg::onInitDialog() {
    Rect desktop = desktopRect();
    move(desktop.left + (desktop.width() - kW) / 2, desktop.top + (desktop.height() - kH) / 2);

    m_status.attachAsLabel(*this, kStatusLabel, "");
    m_status.bar.textColour = kStatusColour;
    m_status.bar.fillColour = kDarkBackground;
    m_status.bar.progressColour = 0x3C4A2A; // a dim green the status text stays readable on
    m_status.bar.setProgress(0);

    m_use.attachAsButton(*this, kIdCancel, "");
    m_close.attachAsButton(*this, kCloseButton, "");
    m_close.bar.spriteColumns = 1;
    m_close.bar.iconImage = loadPngResource(166);
    m_close.bar.hasIcon = true;
    m_close.bar.fillColour = kDarkBackground;
    m_close.bar.hoverFillColour = kDarkBackground;

    // The browser engine starts only when there is a page to show.
    m_browser = new CHtmlCtrl;
    m_browser->Create(Rect::fromSize(1, 30, kW - 2, kH - 64), this, kBrowser);
    if (m_profile.launcherUrl.empty())
        m_browser->hide();
    else
        m_browser->Navigate(m_profile.launcherUrl);

    m_driveRun.start(kTimerPeriodMs);
    m_run = std::make_unique<UpdateRun>(m_baseUrl, m_programPath);
    m_run->Start();
}

void CUpdateDlg::driveRun() {
    if (!m_run)
        return;
    UpdateRun& run = *m_run;
    m_status.bar.setProgress(static_cast<float>(run.progress()));
    if (run.ended()) {
        m_driveRun.stop();
        m_status.bar.setProgress(1);
        m_use.setOverlayText(translatedText("Update", "立即使用"));
    } else {
        run.Tick();
    }
    m_status.setOverlayText(translatedText("Update", run.statusText()));
}

void CUpdateDlg::onCommand(int id) {
    switch (id) {
    case kIdCancel: // button 2, and Esc
        finish(UpdateEnding::UseNow);
        return;
    case kCloseButton:
        finish(UpdateEnding::CloseButton);
        return;
    default:
        return; // Enter does nothing
    }
}

void CUpdateDlg::finish(UpdateEnding ending) {
    m_driveRun.stop();
    UpdateExit exit = EndUpdateRun(std::move(m_run), ending, m_spawn);
    endDialog(exit == UpdateExit::Continue ? kIdOk : kIdCancel);
}

void CUpdateDlg::onPaint(QPainter& painter) {
    const TextStyle style{"微软雅黑", 16, 4, false, true, 0x83C02E, 3};
    DrawText(painter, m_profile.alias, style, 8, 0, width() - 30, 30);
}

} // namespace vp
