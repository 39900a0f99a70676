<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Gifmaking</name>
    <message>
        <source>导出已取消</source>
        <translation>The export was cancelled</translation>
    </message>
    <message>
        <source>无法读取作品的画面</source>
        <translation>The work&apos;s frames cannot be read</translation>
    </message>
    <message>
        <source>无法把作品缩小到目标大小以下</source>
        <translation>The work cannot be made smaller than the target size</translation>
    </message>
    <message>
        <source>系统缺少编码器 %1</source>
        <translation>This system lacks the encoder %1</translation>
    </message>
    <message>
        <source>无法编码为 %1</source>
        <translation>Could not encode as %1</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>不支持的导出格式</source>
        <translation>Unsupported export format</translation>
    </message>
</context>
</TS>
