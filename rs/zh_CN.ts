<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Receive mail fail</source>
        <translation>收信失败</translation>
    </message>
    <message>
        <source>account locked!</source>
        <translation>账户已锁定！</translation>
    </message>
    <message>
        <source>unknown error!</source>
        <translation>未知错误！</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>capacity have full, should clear data</source>
        <translation>邮箱容量已满，请清理数据</translation>
    </message>
    <message>
        <source>mails archive is stopped.</source>
        <translation>邮件归档已停止。</translation>
    </message>
    <message>
        <source>Select a mail to read it here</source>
        <translation>选择一封邮件在此阅读</translation>
    </message>
    <message>
        <source>Lock Client</source>
        <translation>锁定客户端</translation>
    </message>
    <message>
        <source>Unlock Password</source>
        <translation>解锁密码</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Open Zedo</source>
        <translation>打开 Zedo</translation>
    </message>
    <message>
        <source>install tips:</source>
        <translation>安装提示：</translation>
    </message>
    <message>
        <source>the new version had downloaded,if you install now?</source>
        <translation>新版本已下载，是否立即安装？</translation>
    </message>
</context>
<context>
    <name>UpdateTipsDlg</name>
    <message>
        <source>detection update</source>
        <translation>检测更新</translation>
    </message>
    <message>
        <source>update now</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>ten mins later</source>
        <translation>十分钟后</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>your client had new version,recommend update!</source>
        <translation>您的客户端有新版本，建议更新！</translation>
    </message>
    <message>
        <source>your client will be update,please wait!</source>
        <translation>您的客户端即将更新，请稍候！</translation>
    </message>
    <message>
        <source>the newest verion %1</source>
        <translation>最新版本 %1</translation>
    </message>
    <message>
        <source>update at %1 later</source>
        <translation>%1 秒后更新</translation>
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
