<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Settings</name>
    <message>
        <source>“%1”无法创建</source>
        <translation>“%1” cannot be created</translation>
    </message>
    <message>
        <source>“%1”不是文件夹</source>
        <translation>“%1” is not a folder</translation>
    </message>
    <message>
        <source>“%1”无法写入</source>
        <translation>“%1” cannot be written to</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>数据文件夹</source>
        <translation>the data folder</translation>
    </message>
    <message>
        <source>Vorplex 无法把作品保存在 %1：%2。新的录像和动图将不会被保存。</source>
        <translation>Vorplex cannot save works in %1: %2. New recordings and GIFs will not be saved.</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>录制动图(%1)秒</source>
        <translation>Record GIF (%1 s)</translation>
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
        <source>%1 被其他程序占用,换一个吧</source>
        <translation>%1 is taken by another program, pick another</translation>
    </message>
    <message>
        <source>%1 已是本程序的 %2 快捷键,换一个吧</source>
        <translation>%1 is already the %2 key, pick another</translation>
    </message>
    <message>
        <source>%1 需要加上Ctrl或Alt</source>
        <translation>%1 needs Ctrl or Alt</translation>
    </message>
    <message>
        <source>还没有设置快捷键</source>
        <translation>No hotkey set yet</translation>
    </message>
    <message>
        <source>Game.ini 中的%1地址不是 http 或 https 网址，已忽略：%2</source>
        <translation>The %1 address in Game.ini is not an http or https address and was ignored: %2</translation>
    </message>
    <message>
        <source>启动页</source>
        <translation>start page</translation>
    </message>
    <message>
        <source>论坛</source>
        <translation>forum</translation>
    </message>
</context>
</TS>
