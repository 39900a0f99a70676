<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Web</name>
    <message>
        <source>动图查看</source>
        <translation>GIF viewer</translation>
    </message>
    <message>
        <source>原尺寸 %1 × %2</source>
        <translation>Original size %1 × %2</translation>
    </message>
    <message>
        <source>新窗口</source>
        <translation>New window</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>设置当前动图为QQ聊天表情，在QQ聊天中可以直接粘贴使用</source>
        <translation>Copies this GIF so that you can paste it straight into a chat</translation>
    </message>
    <message>
        <source>无法显示动图：%1</source>
        <translation>The GIF cannot be shown: %1</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制失败</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <source>%1 分享</source>
        <translation>%1 - Share</translation>
    </message>
    <message>
        <source>复制为QQ表情</source>
        <translation>Copy for chat</translation>
    </message>
</context>
</TS>
