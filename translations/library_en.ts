<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Library</name>
    <message>
        <source>无法开始导出：没有可用的导出程序。</source>
        <translation>The export could not start: no exporter is available.</translation>
    </message>
    <message>
        <source>无法开始导出：系统无法再创建线程。</source>
        <translation>The export could not start: the system cannot create another thread.</translation>
    </message>
    <message>
        <source>剪辑失败：保存已取消，作品没有改变。</source>
        <translation>Trim failed: the save was cancelled; the work is unchanged.</translation>
    </message>
    <message>
        <source>剪辑失败：无法读取这个作品的帧，作品没有改变。</source>
        <translation>Trim failed: the frames of this work cannot be read; the work is unchanged.</translation>
    </message>
    <message>
        <source>剪辑失败：所选的范围无效或没有保留任何帧，作品没有改变。</source>
        <translation>Trim failed: the selected range is invalid or keeps no frames; the work is unchanged.</translation>
    </message>
    <message>
        <source>剪辑失败：无法写入剪辑后的录像（%1），作品没有改变。</source>
        <translation>Trim failed: the trimmed recording could not be written (%1); the work is unchanged.</translation>
    </message>
    <message>
        <source>剪辑失败：无法把原来的GIF移到回收站，作品没有改变。剪辑须能从回收站撤销：请确认回收站可用后再试。</source>
        <translation>Trim failed: the original GIF could not be moved to the trash; the work is unchanged. A trim must be undoable from the trash: make sure the trash is available and try again.</translation>
    </message>
    <message>
        <source>剪辑失败：无法把原来的录像移到回收站。原来的GIF已在回收站，作品将从原来的录像重新生成。</source>
        <translation>Trim failed: the original recording could not be moved to the trash. The original GIF is already in the trash; the work will be made again from the original recording.</translation>
    </message>
    <message>
        <source>剪辑失败：无法把剪辑后的录像放到位（%1）。它保存在 %2，原来的GIF和录像在回收站里。</source>
        <translation>Trim failed: the trimmed recording could not be put in place (%1). It is saved as %2; the original GIF and recording are in the trash.</translation>
    </message>
    <message>
        <source>剪辑失败：无法为新作品创建录像文件（%1）。</source>
        <translation>Trim failed: the recording file for the new work could not be created (%1).</translation>
    </message>
    <message>
        <source>剪辑失败：无法写入新作品的录像（%1）。</source>
        <translation>Trim failed: the recording of the new work could not be written (%1).</translation>
    </message>
    <message>
        <source>剪辑失败：这个作品的文件已不存在。</source>
        <translation>Trim failed: the files of this work no longer exist.</translation>
    </message>
    <message>
        <source>时长:%1秒 文件大小:%2K</source>
        <translation>Length: %1 s  Size: %2 KB</translation>
    </message>
    <message>
        <source>时长:%1秒 文件大小:%2M</source>
        <translation>Length: %1 s  Size: %2 MB</translation>
    </message>
    <message>
        <source>录制第一个动图</source>
        <translation>Record your first GIF</translation>
    </message>
    <message>
        <source>按 %1 录制第一个动图</source>
        <translation>Press %1 to record your first GIF</translation>
    </message>
    <message>
        <source>导出为</source>
        <translation>Export as</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>MB（1～100）</source>
        <translation>MB (1–100)</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文件大小请填写 1 到 100 之间的整数（单位 MB）</source>
        <translation>Enter a file size in MB: a whole number from 1 to 100</translation>
    </message>
    <message>
        <source>Vorplex动图贴吧</source>
        <translation>Vorplex GIF forum</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>这个作品正在保存剪辑，请稍后再删除。</source>
        <translation>A trim of this work is being saved. Delete it once that is done.</translation>
    </message>
    <message>
        <source>无法把 %1 移到回收站，作品仍保留。</source>
        <translation>%1 could not be moved to the trash; the work is kept.</translation>
    </message>
    <message>
        <source>剪辑</source>
        <translation>Trim</translation>
    </message>
    <message>
        <source>剪辑失败：这个作品已不在作品库里。</source>
        <translation>Trim failed: this work is no longer in the library.</translation>
    </message>
    <message>
        <source>剪辑失败：这个作品的剪辑正在保存，请稍候。</source>
        <translation>Trim failed: a trim of this work is still being saved. Please wait.</translation>
    </message>
    <message>
        <source>剪辑失败：无法启动保存剪辑的线程。</source>
        <translation>Trim failed: the thread that saves the trim could not be started.</translation>
    </message>
    <message>
        <source>视频生成</source>
        <translation>Preparing frames</translation>
    </message>
    <message>
        <source>最优色彩匹配</source>
        <translation>Matching colours</translation>
    </message>
    <message>
        <source>压缩到最小</source>
        <translation>Compressing</translation>
    </message>
    <message>
        <source>保存GIF文件</source>
        <translation>Saving the GIF</translation>
    </message>
    <message>
        <source>等待优化</source>
        <translation>Waiting to convert</translation>
    </message>
    <message>
        <source>取消导出</source>
        <translation>Cancel export</translation>
    </message>
    <message>
        <source>剪辑中</source>
        <translation>Trimming…</translation>
    </message>
    <message>
        <source>录像文件已损坏</source>
        <translation>The recording file is damaged</translation>
    </message>
    <message>
        <source>压缩大小</source>
        <translation>Converting…</translation>
    </message>
    <message>
        <source>GIF生成失败，录像已保留</source>
        <translation>GIF failed; recording kept</translation>
    </message>
    <message>
        <source>无法压缩到目标大小，录像已保留</source>
        <translation>Over %1 MB; recording kept</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>导出为…</source>
        <translation>Export as…</translation>
    </message>
    <message>
        <source>无法打开文件管理器。作品所在的文件夹:
%1</source>
        <translation>The file manager could not be opened. The work is in the folder:
%1</translation>
    </message>
    <message>
        <source>动图文件 (*.gif);;所有文件 (*.*)</source>
        <translation>GIF files (*.gif);;All files (*.*)</translation>
    </message>
    <message>
        <source>这个作品还没有生成GIF文件，无法另存。</source>
        <translation>This work has no GIF yet, so it cannot be saved elsewhere.</translation>
    </message>
    <message>
        <source>无法保存到 %1:%2</source>
        <translation>Could not save to %1: %2</translation>
    </message>
    <message>
        <source>等待导出 %1</source>
        <translation>Waiting to export %1</translation>
    </message>
    <message>
        <source>正在导出 %1</source>
        <translation>Exporting %1</translation>
    </message>
    <message>
        <source>这个作品正在剪辑，请稍后再导出。</source>
        <translation>This work is being trimmed. Export it once that is done.</translation>
    </message>
    <message>
        <source>这个作品正在导出，请等它完成或先取消。</source>
        <translation>This work is being exported. Wait for it to finish or cancel it first.</translation>
    </message>
    <message>
        <source>这个作品还没有生成GIF文件，无法导出。</source>
        <translation>This work has no GIF yet, so it cannot be exported.</translation>
    </message>
    <message>
        <source>%1 文件 (*%2);;所有文件 (*.*)</source>
        <translation>%1 files (*%2);;All files (*.*)</translation>
    </message>
    <message>
        <source>%1 已经存在，没有覆盖。</source>
        <translation>%1 already exists; it was not replaced.</translation>
    </message>
    <message>
        <source>已取消导出</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>已导出 %1：%2，%3×%4</source>
        <translation>%1 done: %2, %3×%4</translation>
    </message>
    <message>
        <source>导出 %1 失败</source>
        <translation>%1 export failed</translation>
    </message>
    <message>
        <source>为QQ、微博和贴吧进行优化</source>
        <translation>Made small enough for chats</translation>
    </message>
    <message>
        <source>单击选帧，Shift+单击选一段，Delete 删除/恢复，I/O 设起点/终点，空格 播放/暂停</source>
        <translation>Click: frame · Shift+click: stretch · Delete: drop/keep · I/O: start/end · Space: play/pause</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为新作品</source>
        <translation>Save as new work</translation>
    </message>
    <message>
        <source>剪辑 - %1</source>
        <translation>Trim - %1</translation>
    </message>
    <message>
        <source>无法读取这个作品：%1</source>
        <translation>This work cannot be read: %1</translation>
    </message>
    <message>
        <source>正在读取……</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>范围 %1 - %2 秒&#x3000;&#x3000;保留 %3 / %4 帧&#x3000;&#x3000;时长 %5 秒</source>
        <translation>Range %1 - %2 s    Keeping %3 / %4 frames    Length %5 s</translation>
    </message>
    <message>
        <source>H.264 视频：聊天软件、网页和 GitHub 都能直接播放，同样大小下画面最大</source>
        <translation>H.264 video: plays in chat apps, web pages and GitHub; the largest picture for its size</translation>
    </message>
    <message>
        <source>VP9 视频：浏览器直接播放，同样大小下画质比 MP4 更好，生成稍慢</source>
        <translation>VP9 video: plays in browsers; better quality than MP4 for its size, a little slower to make</translation>
    </message>
    <message>
        <source>WebP 动图：全彩色，浏览器都能显示，比 GIF 清晰</source>
        <translation>WebP animation: full colour, shown by every browser, sharper than GIF</translation>
    </message>
    <message>
        <source>APNG 动图：无损全彩色，浏览器都能显示，文件较大，画面会缩小</source>
        <translation>APNG animation: lossless full colour, shown by every browser; larger file, smaller picture</translation>
    </message>
</context>
</TS>
