/*
 * Maps each kind of screen-sharing failure to a message for the user, and holds two further
 * notices for Wayland desktops. The functions keep no state and return string literals, so the
 * pointers stay valid for the whole run and nobody frees them. The text comes back as the Chinese
 * source, only marked for translation; turning it into the user's language is left to the caller.
 */
#include "recording/ScreenShareMessages.h"

namespace vp {

// Never returns null: None, Failed and a value outside the enumeration all leave the switch and
// get the general text at the end.
const char* ScreenShareProblemText(CaptureProblem problem) {
    switch (problem) {
    case CaptureProblem::Cancelled:
        // Adjacent literals join into one string, and that whole string is the translation key:
        // changing a character here needs the same change in the translations.
        return VP_TRANSLATE_NOOP(
            "Recording",
            "屏幕共享已取消，这次没有录像。\n要录像，请再点“录制动图”，在系统的共享对话框中"
            "选择显示器并允许共享。");
    // Unlike Cancelled, this follows a stopped recording, so it gives no advice to try again.
    case CaptureProblem::GivenUp:
        return VP_TRANSLATE_NOOP("Recording",
                                 "录像已停止，系统的屏幕共享对话框已关闭，这次没有录像。");
    case CaptureProblem::NoPortal:
        return VP_TRANSLATE_NOOP(
            "Recording",
            "系统没有屏幕共享服务，无法在Wayland桌面上录像。\n请安装 xdg-desktop-portal 和桌面"
            "对应的 xdg-desktop-portal-gnome、xdg-desktop-portal-kde 或 "
            "xdg-desktop-portal-wlr，重新登录后再试。");
    case CaptureProblem::OtherMonitor:
        return VP_TRANSLATE_NOOP(
            "Recording",
            "录像框不在共享的显示器上，这次没有录像。\n请把录像框移到共享的显示器上；或者再点"
            "“录制动图”，在系统的共享对话框中选择录像框所在的显示器。");
    case CaptureProblem::NoAnswer:
        return VP_TRANSLATE_NOOP(
            "Recording",
            "系统的屏幕共享对话框一直没有得到回答，这次没有录像。\n请再点“录制动图”，在系统的"
            "共享对话框中选择显示器并允许共享；看不到对话框时，请先把全屏的程序退出全屏或"
            "最小化。");
    case CaptureProblem::PortalFailed:
        return VP_TRANSLATE_NOOP(
            "Recording",
            "系统的屏幕共享服务出错，这次没有录像。\n请再试一次；仍然不行，请重新启动屏幕共享"
            "服务（systemctl --user restart xdg-desktop-portal）后再试。");
    case CaptureProblem::NoStream:
        return VP_TRANSLATE_NOOP(
            "Recording",
            "系统的屏幕共享没有共享任何显示器，这次没有录像。\n请再点“录制动图”，在系统的"
            "共享对话框中选择一个显示器；在 sway 等桌面上，请检查 xdg-desktop-portal-wlr "
            "的设置中指定的显示器（output_name）是否存在。");
    // Here sharing was granted but no picture came, so the advice turns from the dialog to
    // PipeWire.
    case CaptureProblem::StreamFailed:
        return VP_TRANSLATE_NOOP(
            "Recording",
            "屏幕共享已开始，但没有收到屏幕画面，这次没有录像。\n请确认 PipeWire 正在运行"
            "（systemctl --user status pipewire），然后再试一次。");
    case CaptureProblem::None:
    case CaptureProblem::Failed:
        break;
    }
    return VP_TRANSLATE_NOOP("Recording", "系统的屏幕共享出错，这次没有录像。\n请再试一次。");
}

const char* WholeMonitorRecordedText() {
    return VP_TRANSLATE_NOOP(
        "Recording",
        "无法确定录像框在共享画面中的位置（显示器的缩放比例不同），这次录下了整个显示器。\n"
        "要只录录像框内的区域，请把各显示器的缩放设为相同，或只用一个显示器。");
}

const char* NoXWaylandText() {
    return VP_TRANSLATE_NOOP(
        "Recording",
        "这个Wayland桌面上没有XWayland，Vorplex的窗口都是普通窗口，录像框不能固定在屏幕上。\n"
        "现在可以这样录像：点面板上的“选择屏幕录像区域”按钮，屏幕画面会显示在一个窗口里，在画面"
        "上拖出要录的区域，"
        "双击确定；录像时屏幕上没有红色录像框，录像状态显示在工具条和托盘图标上。\n"
        "想直接在屏幕上选区、看到录像框，请安装 xwayland 后重新启动 Vorplex。");
}

} // namespace vp
