<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>TranslationsTest</name>
    <message>
        <source>剪辑</source>
        <translation>Trim</translation>
    </message>
    <message>
        <source>第%1帧，共%2帧</source>
        <translation>%2 frames, this is frame %1</translation>
    </message>
</context>
</TS>
