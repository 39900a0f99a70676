<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>App</name>
    <message>
        <source>动图已生成</source>
        <translation>GIF ready</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>Share</translation>
    </message>
    <message>
        <source> - 录像中</source>
        <translation> - recording</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>弹出</source>
        <translation>Show panel</translation>
    </message>
    <message>
        <source>取消录像</source>
        <translation>Cancel recording</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>另一个 Vorplex 正在使用这个数据文件夹，但没有应答。请先关闭它，再启动。</source>
        <translation>Another Vorplex is using this data folder but does not answer. Close it first, then start again.</translation>
    </message>
    <message>
        <source>录像/停止</source>
        <translation>Start or stop recording</translation>
    </message>
    <message>
        <source>Vorplex 录像</source>
        <translation>Vorplex recording</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>the hotkey</translation>
    </message>
    <message>
        <source>桌面没有为录像分配全局快捷键</source>
        <translation>The desktop gave recording no global shortcut</translation>
    </message>
    <message>
        <source>桌面的快捷键服务接受了“录像/停止”，却没有给它绑定按键：%1 只在 Vorplex 的窗口有焦点时有效。要在任何程序前录像，请在桌面的键盘设置里为命令 vorplex --toggle 添加一个自定义快捷键（如 F9）。</source>
        <translation>The desktop’s shortcut service accepted “Start or stop recording” but bound no key to it: %1 works only while a Vorplex window has the focus. To record in front of any program, add a custom shortcut (such as F9) for the command vorplex --toggle in the desktop’s keyboard settings.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>设置快捷键</source>
        <translation>Set hotkey</translation>
    </message>
    <message>
        <source>%1  可用</source>
        <translation>%1 is free</translation>
    </message>
    <message>
        <source>快捷键不能为空</source>
        <translation>The hotkey cannot be empty</translation>
    </message>
    <message>
        <source>（桌面未绑定，仅在本程序窗口内有效）</source>
        <translation> (only in Vorplex windows)</translation>
    </message>
    <message>
        <source>其他…</source>
        <translation>Other…</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>帧/秒</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>长度(秒)</source>
        <translation>Length (s)</translation>
    </message>
    <message>
        <source>录像/停止</source>
        <translation>Record/stop</translation>
    </message>
    <message>
        <source>色彩表现</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>色彩抖动</source>
        <translation>Dithering</translation>
    </message>
    <message>
        <source>水印</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>为支持一键录像、一键分享的理念，生成的动图会被压缩到兼容性最好的尺寸</source>
        <translation>To record and share in one click, GIFs are compressed to the size that works best everywhere</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>动图尺寸</source>
        <translation>Frame size</translation>
    </message>
    <message>
        <source>QQ表情</source>
        <translation>QQ sticker</translation>
    </message>
    <message>
        <source>暂停/继续</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>倒计时(秒)</source>
        <translation>Countdown</translation>
    </message>
    <message>
        <source>鼠标指针</source>
        <translation>Pointer</translation>
    </message>
    <message>
        <source>录制鼠标指针</source>
        <translation>Record pointer</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notices</translation>
    </message>
    <message>
        <source>完成时通知</source>
        <translation>Notify when done</translation>
    </message>
    <message>
        <source>画质</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>画质优先</source>
        <translation>Best quality</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>重新启动后生效</source>
        <translation>Takes effect after a restart</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>设置全局 录像/停止 快捷键</source>
        <translation>Set the global record/stop hotkey</translation>
    </message>
    <message>
        <source>使用色彩抖动的动图看上去颜色更丰富，更适合录制来自视频的内容，但是生成速度比较慢并且文件体积会稍大</source>
        <translation>Dithered GIFs look richer in colour and suit content from videos, but take longer to make and come out slightly larger</translation>
    </message>
    <message>
        <source>1M的动图在PC、手机、平板电脑上兼容性最好，下载快、流量小</source>
        <translation>1 MB GIFs work best on PCs, phones and tablets: quick to download, light on data</translation>
    </message>
    <message>
        <source>百度贴吧、新浪微博适合使用不超过2M的动图文件</source>
        <translation>Baidu Tieba and Sina Weibo suit GIF files of up to 2 MB</translation>
    </message>
    <message>
        <source>QQ表情最大支持3M动图文件</source>
        <translation>QQ stickers take GIF files of up to 3 MB</translation>
    </message>
    <message>
        <source>320像素宽的动图最小巧，生成最快</source>
        <translation>320 pixels wide: the smallest GIF, made fastest</translation>
    </message>
    <message>
        <source>480像素宽，兼顾清晰和体积</source>
        <translation>480 pixels wide: a balance of sharpness and size</translation>
    </message>
    <message>
        <source>640像素宽，文字更清楚，生成稍慢</source>
        <translation>640 pixels wide: clearer text, a little slower to make</translation>
    </message>
    <message>
        <source>800像素宽，适合录制文字和界面，生成较慢</source>
        <translation>800 pixels wide: for recording text and interfaces, slower to make</translation>
    </message>
    <message>
        <source>在文件大小以内尽量大：按录像区域的原尺寸（最大1920×1080）生成，放不下时自动缩小</source>
        <translation>As large as the file size allows: made at the region’s own size (up to 1920×1080), scaled down when it does not fit</translation>
    </message>
    <message>
        <source>生成动动图能直接在QQ聊天栏发送.QQ聊天表情最大支持3M的动图</source>
        <translation>The GIF can be sent straight in a QQ chat. QQ chat stickers take GIFs of up to 3 MB</translation>
    </message>
    <message>
        <source>设置全局 暂停/继续 快捷键</source>
        <translation>Set the global pause/resume hotkey</translation>
    </message>
    <message>
        <source>按下录像后立即开始</source>
        <translation>Recording starts as soon as you press Record</translation>
    </message>
    <message>
        <source>按下录像后倒数3秒再开始，倒数的数字不会录进动图</source>
        <translation>Counts down 3 seconds after you press Record; the countdown is not recorded</translation>
    </message>
    <message>
        <source>按下录像后倒数5秒再开始，倒数的数字不会录进动图</source>
        <translation>Counts down 5 seconds after you press Record; the countdown is not recorded</translation>
    </message>
    <message>
        <source>把鼠标指针录进动图，适合录制操作教程</source>
        <translation>Records the mouse pointer into the GIF, good for tutorials</translation>
    </message>
    <message>
        <source>录像面板隐藏时，动图生成后在桌面右上角提示</source>
        <translation>While the recorder panel is hidden, a notice at the top right of the desktop says when a GIF is ready</translation>
    </message>
    <message>
        <source>同样的体积下画面更清晰：只存每帧变化的部分，尽量用满目标大小</source>
        <translation>Sharper pictures at the same size: only what changes in each frame is stored, using the size target to the full</translation>
    </message>
    <message>
        <source>1到100之间的其他大小(兆)，例如GitHub、Discord适合使用不超过10M的动图文件</source>
        <translation>Another size from 1 to 100 MB; GitHub and Discord, for example, suit GIF files of up to 10 MB</translation>
    </message>
    <message>
        <source>跟随桌面的语言</source>
        <translation>Follow the desktop’s language</translation>
    </message>
    <message>
        <source>动图文件的大小(兆)，1到100之间：</source>
        <translation>GIF file size (MB), from 1 to 100:</translation>
    </message>
</context>
</TS>
