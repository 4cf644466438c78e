<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>StartupWindow</name>
    <message>
        <source>%1 %2 is running.</source>
        <translation>%1 %2 正在运行。</translation>
    </message>
    <message>
        <source>Data folder: %1</source>
        <translation>数据文件夹：%1</translation>
    </message>
    <message>
        <source>Asked to open %1; mail files cannot be opened yet.</source>
        <translation>收到打开 %1 的请求；暂时还不能打开邮件文件。</translation>
    </message>
</context>
<context>
    <name>MailWriter</name>
    <message>
        <source>Microsoft YaHei</source>
        <translation>微软雅黑</translation>
    </message>
</context>
</TS>
