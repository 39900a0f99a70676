<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Recording</name>
    <message>
        <source>顶点位置</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>矩形大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>光标坐标</source>
        <translation>Pointer</translation>
    </message>
    <message>
        <source>录制动图(%1)秒</source>
        <translation>Record GIF (%1 s)</translation>
    </message>
    <message>
        <source>录制动图(%1秒)</source>
        <translation>Record GIF (%1 s)</translation>
    </message>
    <message>
        <source>录像中%1秒，停止(%2)</source>
        <translation>%1 s left, stop (%2)</translation>
    </message>
    <message>
        <source>已暂停，继续(%1)</source>
        <translation>Paused, go on (%1)</translation>
    </message>
    <message>
        <source>%1秒后开始，取消(%2)</source>
        <translation>In %1 s, cancel (%2)</translation>
    </message>
    <message>
        <source>录像</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>录像(%1)</source>
        <translation>Record (%1)</translation>
    </message>
    <message>
        <source>启动录像机</source>
        <translation>Starting the recorder</translation>
    </message>
    <message>
        <source>录像完成，请稍等</source>
        <translation>Recording done, please wait</translation>
    </message>
    <message>
        <source>等待桌面的屏幕共享对话框…</source>
        <translation>Waiting for the sharing dialog…</translation>
    </message>
    <message>
        <source>无法启动录像，请再试一次</source>
        <translation>Could not start, please try again</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>录像文件超过了系统允许的大小</source>
        <translation>The recording file is larger than the system allows</translation>
    </message>
    <message>
        <source>录像文件夹 %1 不可写</source>
        <translation>The recordings folder %1 cannot be written to</translation>
    </message>
    <message>
        <source>录像文件夹 %1 不存在</source>
        <translation>The recordings folder %1 does not exist</translation>
    </message>
    <message>
        <source>无法写入录像文件</source>
        <translation>The recording file could not be written</translation>
    </message>
    <message>
        <source>无法写入录像文件（%1）</source>
        <translation>The recording file could not be written (%1)</translation>
    </message>
    <message>
        <source>无法开始录像：%1。</source>
        <translation>Could not start recording. %1.</translation>
    </message>
    <message>
        <source>%1，这次录像没有保存下来。</source>
        <translation>%1, so this recording was not saved.</translation>
    </message>
    <message>
        <source>%1，录像已保存到第%2秒，之后的画面没有保存。</source>
        <translation>%1. The recording was saved up to second %2; the rest could not be saved.</translation>
    </message>
    <message>
        <source>无法录像</source>
        <translation>Cannot record</translation>
    </message>
    <message>
        <source>录像未能完整保存</source>
        <translation>The recording was not saved in full</translation>
    </message>
    <message>
        <source>屏幕共享已取消，这次没有录像。
要录像，请再点“录制动图”，在系统的共享对话框中选择显示器并允许共享。</source>
        <translation>Screen sharing was cancelled, so nothing was recorded.
To record, click “Record GIF” again, then choose a monitor in the system’s sharing dialog and allow sharing.</translation>
    </message>
    <message>
        <source>录像已停止，系统的屏幕共享对话框已关闭，这次没有录像。</source>
        <translation>Recording was stopped and the system’s screen sharing dialog was closed, so nothing was recorded.</translation>
    </message>
    <message>
        <source>系统没有屏幕共享服务，无法在Wayland桌面上录像。
请安装 xdg-desktop-portal 和桌面对应的 xdg-desktop-portal-gnome、xdg-desktop-portal-kde 或 xdg-desktop-portal-wlr，重新登录后再试。</source>
        <translation>The system has no screen sharing service, so nothing can be recorded on a Wayland desktop.
Please install xdg-desktop-portal and the one for your desktop (xdg-desktop-portal-gnome, xdg-desktop-portal-kde or xdg-desktop-portal-wlr), then log in again and retry.</translation>
    </message>
    <message>
        <source>录像框不在共享的显示器上，这次没有录像。
请把录像框移到共享的显示器上；或者再点“录制动图”，在系统的共享对话框中选择录像框所在的显示器。</source>
        <translation>The recording frame is not on the shared monitor, so nothing was recorded.
Please move the frame onto the shared monitor, or click “Record GIF” again and choose the monitor the frame is on in the system’s sharing dialog.</translation>
    </message>
    <message>
        <source>系统的屏幕共享对话框一直没有得到回答，这次没有录像。
请再点“录制动图”，在系统的共享对话框中选择显示器并允许共享；看不到对话框时，请先把全屏的程序退出全屏或最小化。</source>
        <translation>The system’s screen sharing dialog was never answered, so nothing was recorded.
Please click “Record GIF” again, then choose a monitor in the system’s sharing dialog and allow sharing. If you cannot see the dialog, first take the full-screen program out of full screen or minimise it.</translation>
    </message>
    <message>
        <source>系统的屏幕共享服务出错，这次没有录像。
请再试一次；仍然不行，请重新启动屏幕共享服务（systemctl --user restart xdg-desktop-portal）后再试。</source>
        <translation>The system’s screen sharing service failed, so nothing was recorded.
Please try again. If it still fails, restart the screen sharing service (systemctl --user restart xdg-desktop-portal) and try once more.</translation>
    </message>
    <message>
        <source>系统的屏幕共享没有共享任何显示器，这次没有录像。
请再点“录制动图”，在系统的共享对话框中选择一个显示器；在 sway 等桌面上，请检查 xdg-desktop-portal-wlr 的设置中指定的显示器（output_name）是否存在。</source>
        <translation>The system’s screen sharing shared no monitor, so nothing was recorded.
Please click “Record GIF” again and choose a monitor in the system’s sharing dialog. On sway and similar desktops, check that the monitor named in the settings of xdg-desktop-portal-wlr (output_name) exists.</translation>
    </message>
    <message>
        <source>屏幕共享已开始，但没有收到屏幕画面，这次没有录像。
请确认 PipeWire 正在运行（systemctl --user status pipewire），然后再试一次。</source>
        <translation>Screen sharing started, but no picture of the screen arrived, so nothing was recorded.
Please check that PipeWire is running (systemctl --user status pipewire), then try again.</translation>
    </message>
    <message>
        <source>系统的屏幕共享出错，这次没有录像。
请再试一次。</source>
        <translation>The system’s screen sharing went wrong, so nothing was recorded.
Please try again.</translation>
    </message>
    <message>
        <source>无法确定录像框在共享画面中的位置（显示器的缩放比例不同），这次录下了整个显示器。
要只录录像框内的区域，请把各显示器的缩放设为相同，或只用一个显示器。</source>
        <translation>The recording frame could not be found in the shared picture (the monitors are scaled differently), so the whole monitor was recorded.
To record only what is inside the frame, give every monitor the same scale, or use a single monitor.</translation>
    </message>
    <message>
        <source>这个Wayland桌面上没有XWayland，Vorplex的窗口都是普通窗口，录像框不能固定在屏幕上。
现在可以这样录像：点面板上的“选择屏幕录像区域”按钮，屏幕画面会显示在一个窗口里，在画面上拖出要录的区域，双击确定；录像时屏幕上没有红色录像框，录像状态显示在工具条和托盘图标上。
想直接在屏幕上选区、看到录像框，请安装 xwayland 后重新启动 Vorplex。</source>
        <translation>This Wayland desktop has no XWayland, so Vorplex’s windows are ordinary windows and the recording frame cannot stay put on the screen.
You can still record: click the panel’s “Pick a region of the screen to record” button, and the screen is shown in a window; drag out the region to record on that picture and double-click to confirm. While recording there is no red frame on the screen; the toolbar and the tray icon show the recording’s state.
To pick the region right on the screen and see the frame, install xwayland and start Vorplex again.</translation>
    </message>
    <message>
        <source>屏幕共享</source>
        <translation>Screen sharing</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>区</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>开始录像</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>选择屏幕录像区域</source>
        <translation>Pick a region of the screen to record</translation>
    </message>
    <message>
        <source>选择整个屏幕</source>
        <translation>Choose the whole screen</translation>
    </message>
    <message>
        <source>开始录像，录制全屏游戏画面可通过快捷键</source>
        <translation>Start recording. To record a full-screen game, use the hotkey</translation>
    </message>
    <message>
        <source>我的作品</source>
        <translation>My works</translation>
    </message>
    <message>
        <source>选择录像区域</source>
        <translation>Pick a region</translation>
    </message>
    <message>
        <source>


 ·当前像素RGB </source>
        <translation>


 ·Pixel RGB </translation>
    </message>
    <message>
        <source>
 ·按下鼠标左键不放选择截取
 范围

 ·按ESC键或鼠标右键退出</source>
        <translation>
 ·Hold down the left button
 and drag to pick a region

 ·Esc or right-click to quit</translation>
    </message>
    <message>
        <source>
 ·松开鼠标左键确定截取范围

 ·按ESC键退出</source>
        <translation>
 ·Release the left button to
 set the region

 ·Esc to quit</translation>
    </message>
    <message>
        <source>
 ·用鼠标左键调整截取范围的
 大小和位置

 ·截取范围内双击鼠标左键保
 存区域，结束操作

 ·点击鼠标右键重新选择</source>
        <translation>
 ·Drag the region to move it,
 its edges to resize it

 ·Double-click inside it to
 keep the region and finish

 ·Right-click to pick again</translation>
    </message>
    <message>
        <source>选区</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>暂停/继续录像</source>
        <translation>Pause or resume recording</translation>
    </message>
    <message>
        <source>取消录像，不保存</source>
        <translation>Cancel recording without saving</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Rec</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>最小化（再次从应用程序菜单启动%1即可找回面板）</source>
        <translation>Minimise (start %1 again from the applications menu to bring the panel back)</translation>
    </message>
    <message>
        <source>最小化（在终端再次运行 %1 即可找回面板）</source>
        <translation>Minimise (run %1 again in a terminal to bring the panel back)</translation>
    </message>
</context>
</TS>
