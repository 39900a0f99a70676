<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Update</name>
    <message>
        <source>启动</source>
        <translation>Starting</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Checking for updates</translation>
    </message>
    <message>
        <source>检查差异文件</source>
        <translation>Comparing files</translation>
    </message>
    <message>
        <source>下载文件</source>
        <translation>Downloading files</translation>
    </message>
    <message>
        <source>安装文件</source>
        <translation>Installing files</translation>
    </message>
    <message>
        <source>升级成功,请重新启动.</source>
        <translation>Updated. Please restart.</translation>
    </message>
    <message>
        <source>已经是最新版本</source>
        <translation>Already up to date</translation>
    </message>
    <message>
        <source>加载动图.</source>
        <translation>Loading GIFs.</translation>
    </message>
    <message>
        <source>安装失败.</source>
        <translation>Installation failed.</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>立即使用</source>
        <translation>Use now</translation>
    </message>
</context>
</TS>
