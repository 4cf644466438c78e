<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name>ADRuleManagerDialog</name>
        <message>
            <source>Are you sure you want to delete it?</source>
            <translation>确定要删除吗？</translation>
        </message>
        <message>
            <source>Choose the folder</source>
            <translation>选择文件夹</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>编辑</translation>
        </message>
        <message>
            <source>Enable</source>
            <translation>启用</translation>
        </message>
        <message>
            <source>Filter rules are kept for POP3 accounts; there is no POP3 account.</source>
            <translation>过滤规则仅适用于 POP3 账户，当前没有 POP3 账户。</translation>
        </message>
        <message>
            <source>Immediate Execution</source>
            <translation>立即执行</translation>
        </message>
        <message>
            <source>Manage Rule</source>
            <translation>管理规则</translation>
        </message>
        <message>
            <source>New Rule</source>
            <translation>新建规则</translation>
        </message>
        <message>
            <source>Rule(Perform in display order)</source>
            <translation>规则（按显示顺序执行）</translation>
        </message>
        <message>
            <source>Shift Down</source>
            <translation>下移</translation>
        </message>
        <message>
            <source>Shift Up</source>
            <translation>上移</translation>
        </message>
        <message>
            <source>The rules could not be run on this folder.</source>
            <translation>无法在此文件夹上运行规则。</translation>
        </message>
        <message>
            <source>This rule applies to</source>
            <translation>此规则适用于</translation>
        </message>
        <message>
            <source>import old mail filter</source>
            <translation>对已有邮件执行过滤</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>ADRuleNewDialog</name>
        <message>
            <source>;</source>
            <translation>；</translation>
        </message>
        <message>
            <source>Choose the folder</source>
            <translation>选择文件夹</translation>
        </message>
        <message>
            <source>KB</source>
            <translation>KB</translation>
        </message>
        <message>
            <source>New Rule</source>
            <translation>新建规则</translation>
        </message>
        <message>
            <source>Pick from the address book</source>
            <translation>从通讯录选择</translation>
        </message>
        <message>
            <source>Support input multiple keywords,separate with semicolon</source>
            <translation>支持输入多个关键字，以分号分隔</translation>
        </message>
        <message>
            <source>apply rule to history</source>
            <translation>对历史邮件应用规则</translation>
        </message>
        <message>
            <source>be</source>
            <translation>则</translation>
        </message>
        <message>
            <source>delOperation</source>
            <translation>删除邮件</translation>
        </message>
        <message>
            <source>drop folder</source>
            <translation>移动到文件夹</translation>
        </message>
        <message>
            <source>emailArrived:</source>
            <translation>邮件到达时：</translation>
        </message>
        <message>
            <source>execOperation</source>
            <translation>执行操作</translation>
        </message>
        <message>
            <source>greate or equal</source>
            <translation>大于或等于</translation>
        </message>
        <message>
            <source>if email sizes</source>
            <translation>如果邮件大小</translation>
        </message>
        <message>
            <source>if recipient contain</source>
            <translation>如果收件人包含</translation>
        </message>
        <message>
            <source>if sender contain</source>
            <translation>如果发件人包含</translation>
        </message>
        <message>
            <source>if subject contain</source>
            <translation>如果主题包含</translation>
        </message>
        <message>
            <source>it must be no empty</source>
            <translation>不能为空</translation>
        </message>
        <message>
            <source>less than</source>
            <translation>小于</translation>
        </message>
        <message>
            <source>meetAllConditions</source>
            <translation>满足所有条件</translation>
        </message>
        <message>
            <source>meetAnyConditions</source>
            <translation>满足任一条件</translation>
        </message>
        <message>
            <source>please input recipients</source>
            <translation>请输入收件人</translation>
        </message>
        <message>
            <source>please input sender</source>
            <translation>请输入发件人</translation>
        </message>
        <message>
            <source>please input size</source>
            <translation>请输入大小</translation>
        </message>
        <message>
            <source>please input subject</source>
            <translation>请输入主题</translation>
        </message>
        <message>
            <source>ruleName:</source>
            <translation>规则名称：</translation>
        </message>
        <message>
            <source>select one condition at least</source>
            <translation>请至少选择一个条件</translation>
        </message>
        <message>
            <source>sender contain</source>
            <translation>发件人包含</translation>
        </message>
    </context>
    <context>
        <name>AboutDialog</name>
        <message>
            <source>About</source>
            <translation>关于</translation>
        </message>
        <message>
            <source>copyright</source>
            <translation>版权所有</translation>
        </message>
        <message>
            <source>version</source>
            <translation>版本</translation>
        </message>
        <message>
            <source>version:</source>
            <translation>版本：</translation>
        </message>
    </context>
    <context>
        <name>AddressBar</name>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>剪切</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>粘贴</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>全选</translation>
        </message>
    </context>
    <context>
        <name>AddressBook</name>
        <message>
            <source>"%1" is not a valid email address.</source>
            <translation>“%1”不是有效的邮件地址。</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1（%2）</translation>
        </message>
        <message numerus="yes">
            <source>%1 contacts chosen</source>
            <translation>
                <numerusform>已选择 %1 个联系人</numerusform>
            </translation>
        </message>
        <message>
            <source>%1 is in the address book already.</source>
            <translation>%1 已在通讯录中。</translation>
        </message>
        <message>
            <source>Add to Group</source>
            <translation>添加到分组</translation>
        </message>
        <message>
            <source>All Contacts (%1)</source>
            <translation>全部联系人（%1）</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Delete %1 contacts from the address book?</source>
            <translation>从通讯录中删除 %1 个联系人？</translation>
        </message>
        <message>
            <source>Delete %1 from the address book?</source>
            <translation>从通讯录中删除 %1？</translation>
        </message>
        <message>
            <source>Delete Group</source>
            <translation>删除分组</translation>
        </message>
        <message>
            <source>Delete the group "%1"? Its contacts stay in the book.</source>
            <translation>删除分组“%1”？其中的联系人仍保留在通讯录中。</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>编辑</translation>
        </message>
        <message>
            <source>Edit Contact</source>
            <translation>编辑联系人</translation>
        </message>
        <message>
            <source>Group name:</source>
            <translation>分组名称：</translation>
        </message>
        <message>
            <source>Groups: %1</source>
            <translation>分组：%1</translation>
        </message>
        <message>
            <source>New Contact</source>
            <translation>新建联系人</translation>
        </message>
        <message>
            <source>New Group</source>
            <translation>新建分组</translation>
        </message>
        <message>
            <source>No contact chosen</source>
            <translation>未选择联系人</translation>
        </message>
        <message>
            <source>Please enter a group name.</source>
            <translation>请输入分组名称。</translation>
        </message>
        <message>
            <source>Please enter an email address.</source>
            <translation>请输入邮件地址。</translation>
        </message>
        <message>
            <source>Remove from Group</source>
            <translation>从分组中移除</translation>
        </message>
        <message>
            <source>Rename Group</source>
            <translation>重命名分组</translation>
        </message>
        <message>
            <source>Search contacts</source>
            <translation>搜索联系人</translation>
        </message>
        <message>
            <source>The contact could not be stored.</source>
            <translation>联系人无法保存。</translation>
        </message>
        <message>
            <source>The group could not be renamed.</source>
            <translation>分组无法重命名。</translation>
        </message>
        <message>
            <source>View Mails</source>
            <translation>查看邮件</translation>
        </message>
        <message>
            <source>Write Mail</source>
            <translation>写邮件</translation>
        </message>
        <message>
            <source>Write to Group</source>
            <translation>写信给分组</translation>
        </message>
    </context>
    <context>
        <name>AddressLineEdit</name>
        <message>
            <source>&lt;</source>
            <translation>&lt;</translation>
        </message>
        <message>
            <source>&gt;;</source>
            <translation>&gt;;</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>剪切</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>粘贴</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>全选</translation>
        </message>
    </context>
    <context>
        <name>AddressListModel</name>
        <message>
            <source>&lt;</source>
            <translation>&lt;</translation>
        </message>
        <message>
            <source>&gt;</source>
            <translation>&gt;</translation>
        </message>
    </context>
    <context>
        <name>AttachmentEdit</name>
        <message>
            <source>%1 is not there any more.</source>
            <translation>%1 已不存在。</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>打开</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>重命名</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>全选</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>AttachmentList</name>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Open As</source>
            <translation>选择程序...</translation>
        </message>
        <message>
            <source>Open with</source>
            <translation>打开方式</translation>
        </message>
        <message>
            <source>Save All Attachment</source>
            <translation>保存全部附件</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>另存为</translation>
        </message>
        <message numerus="yes">
            <source>Total %1 Attachments</source>
            <translation>
                <numerusform>共 %1 个附件</numerusform>
            </translation>
        </message>
        <message>
            <source>attachment:</source>
            <translation>附件：</translation>
        </message>
        <message>
            <source>open</source>
            <translation>打开</translation>
        </message>
    </context>
    <context>
        <name>AttachmentManageWindow</name>
        <message numerus="yes">
            <source>%1(total %2 attachments)</source>
            <translation>
                <numerusform>%1（共 %2 个附件）</numerusform>
            </translation>
        </message>
        <message>
            <source>According to the attachment name lookup</source>
            <translation>按附件名称查找</translation>
        </message>
        <message>
            <source>Are you sure you want to delete it?</source>
            <translation>确定要删除吗？</translation>
        </message>
        <message>
            <source>Attachment Manage</source>
            <translation>附件管理</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Delete Attachment</source>
            <translation>删除附件</translation>
        </message>
        <message>
            <source>Forward</source>
            <translation>转发</translation>
        </message>
        <message>
            <source>Forward Attachment</source>
            <translation>转发附件</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>打开</translation>
        </message>
        <message>
            <source>Open Mail</source>
            <translation>打开邮件</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>Save Attachment</source>
            <translation>保存附件</translation>
        </message>
        <message>
            <source>The attachment could not be read from its mail.</source>
            <translation>无法从邮件中读取该附件。</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>AttachmentTableModel</name>
        <message>
            <source>Attachment Name</source>
            <translation>附件名称</translation>
        </message>
        <message>
            <source>Sender</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>大小</translation>
        </message>
        <message>
            <source>Subject of Mail</source>
            <translation>邮件主题</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>时间</translation>
        </message>
    </context>
    <context>
        <name>AttachmentTableView</name>
        <message>
            <source>Open Way</source>
            <translation>打开方式</translation>
        </message>
        <message>
            <source>Select Default Program</source>
            <translation>选择默认程序</translation>
        </message>
    </context>
    <context>
        <name>CalendarPage</name>
        <message>
            <source>All day</source>
            <translation>全天</translation>
        </message>
        <message>
            <source>Calendar</source>
            <translation>日历</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Delete Event</source>
            <translation>删除日程</translation>
        </message>
        <message>
            <source>Delete the event "%1"?</source>
            <translation>删除日程“%1”？</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>编辑</translation>
        </message>
        <message>
            <source>Edit Event</source>
            <translation>编辑日程</translation>
        </message>
        <message>
            <source>Events belong to an account's calendar: please add a mail account first.</source>
            <translation>日程属于账户的日历：请先添加邮件账户。</translation>
        </message>
        <message>
            <source>New Event</source>
            <translation>新建日程</translation>
        </message>
        <message>
            <source>No events</source>
            <translation>没有日程</translation>
        </message>
        <message>
            <source>Please enter a title.</source>
            <translation>请输入标题。</translation>
        </message>
        <message>
            <source>The event could not be stored.</source>
            <translation>日程无法保存。</translation>
        </message>
        <message>
            <source>The event ends before it starts.</source>
            <translation>日程的结束时间早于开始时间。</translation>
        </message>
        <message>
            <source>Today</source>
            <translation>今天</translation>
        </message>
    </context>
    <context>
        <name>CertificatePrompt</name>
        <message>
            <source>Issuer: %1</source>
            <translation>颁发者：%1</translation>
        </message>
        <message>
            <source>It has expired.</source>
            <translation>证书已过期。</translation>
        </message>
        <message>
            <source>It is not signed by an authority this computer trusts.</source>
            <translation>证书不是由本机信任的机构签发的。</translation>
        </message>
        <message>
            <source>It is not valid yet.</source>
            <translation>证书尚未生效。</translation>
        </message>
        <message>
            <source>It is signed by the server itself, not by an authority this computer trusts.</source>
            <translation>证书是服务器自己签发的，不是由本机信任的机构签发的。</translation>
        </message>
        <message>
            <source>It was issued for another server name.</source>
            <translation>证书是为其他服务器名称签发的。</translation>
        </message>
        <message>
            <source>SHA-256 fingerprint:</source>
            <translation>SHA-256 指纹：</translation>
        </message>
        <message>
            <source>Subject: %1</source>
            <translation>主题：%1</translation>
        </message>
        <message>
            <source>The server %1 presented a certificate that is not trusted:</source>
            <translation>服务器 %1 出示的证书不受信任：</translation>
        </message>
        <message>
            <source>Trust this certificate for this server? Only do so when the fingerprint is the one your mail provider or administrator gave you. A different certificate will be asked about again.</source>
            <translation>是否为此服务器信任该证书？仅当指纹与您的邮件服务商或管理员提供的一致时才这样做。证书变更后会再次询问。</translation>
        </message>
        <message>
            <source>Untrusted certificate</source>
            <translation>不受信任的证书</translation>
        </message>
        <message>
            <source>Valid from %1 to %2</source>
            <translation>有效期：%1 至 %2</translation>
        </message>
    </context>
    <context>
        <name>ConfirmEncrptyDialog</name>
        <message>
            <source>Delete the classified information</source>
            <translation>删除涉密信息</translation>
        </message>
        <message>
            <source>The message contains sensitive information. Delete the classified information and look at the mail again before you send it?</source>
            <translation>邮件中含有敏感信息。是否删除敏感信息，并在发送前再检查一遍邮件？</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>ConfirmSendEmailDialog</name>
        <message>
            <source>Not prompted again</source>
            <translation>不再提示</translation>
        </message>
        <message>
            <source>The following the recipient may be in the office area, will not receive the email, whether to continue to send?</source>
            <translation>以下收件人可能处于办公区域网络，将收不到此邮件，是否继续发送？</translation>
        </message>
        <message>
            <source>You are advised to office in the area to try to use network mailbox</source>
            <translation>建议在办公区域内使用网页邮箱</translation>
        </message>
        <message>
            <source>You enter Ctrl+Enter key,are you sure to send this email immediately? </source>
            <translation>您按下了 Ctrl+Enter，确定立即发送这封邮件吗？</translation>
        </message>
        <message>
            <source>proceed to send</source>
            <translation>继续发送</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>ContactEditDialog</name>
        <message>
            <source>Email:</source>
            <translation>邮件地址：</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>姓名：</translation>
        </message>
    </context>
    <context>
        <name>ContactEntries</name>
        <message>
            <source>&lt;</source>
            <translation>&lt;</translation>
        </message>
        <message>
            <source>&gt;</source>
            <translation>&gt;</translation>
        </message>
    </context>
    <context>
        <name>ContactListModel</name>
        <message>
            <source>Email</source>
            <translation>邮件地址</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>姓名</translation>
        </message>
    </context>
    <context>
        <name>CustomColor</name>
        <message>
            <source>More Colors...</source>
            <translation>更多颜色...</translation>
        </message>
        <message>
            <source>Select Color</source>
            <translation>选择颜色</translation>
        </message>
    </context>
    <context>
        <name>CustomTable</name>
        <message>
            <source>%1 x %2 Table</source>
            <translation>%1 x %2 表格</translation>
        </message>
        <message>
            <source>Insert Table</source>
            <translation>插入表格</translation>
        </message>
    </context>
    <context>
        <name>CustomTextEdit</name>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>剪切</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>粘贴</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>全选</translation>
        </message>
    </context>
    <context>
        <name>DeleteDialog</name>
        <message>
            <source>Delete together</source>
            <translation>一并删除</translation>
        </message>
        <message>
            <source>Do you want to Delete </source>
            <translation>确定要删除 </translation>
        </message>
        <message>
            <source>Its mail will:</source>
            <translation>其中的邮件将：</translation>
        </message>
        <message>
            <source>Move to Inbox</source>
            <translation>移到收件箱</translation>
        </message>
        <message>
            <source>and its child folder)?</source>
            <translation>及其子文件夹吗？</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>DetectionDevicesWget</name>
        <message>
            <source>2.install udisk</source>
            <translation>2.安装到U盘</translation>
        </message>
        <message>
            <source>No device, please reDetection</source>
            <translation>未检测到设备，请重新检测</translation>
        </message>
        <message>
            <source>RozavUDido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>Rozavudido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>确定要退出安装吗？</translation>
        </message>
        <message>
            <source>last step</source>
            <translation>上一步</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>下一步</translation>
        </message>
        <message>
            <source>please select device</source>
            <translation>请选择设备：</translation>
        </message>
        <message>
            <source>redetection</source>
            <translation>重新检测</translation>
        </message>
        <message>
            <source>select device free is not enough</source>
            <translation>所选设备剩余空间不足</translation>
        </message>
    </context>
    <context>
        <name>Dialog</name>
        <message>
            <source>Abort</source>
            <translation>中止</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>应用</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Discard</source>
            <translation>放弃</translation>
        </message>
        <message>
            <source>Help</source>
            <translation>帮助</translation>
        </message>
        <message>
            <source>Ignore</source>
            <translation>忽略</translation>
        </message>
        <message>
            <source>No</source>
            <translation>否</translation>
        </message>
        <message>
            <source>No to All</source>
            <translation>全部否</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>打开</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>重置</translation>
        </message>
        <message>
            <source>Restore Defaults</source>
            <translation>恢复默认</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>重试</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>Save All</source>
            <translation>全部保存</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>是</translation>
        </message>
        <message>
            <source>Yes to All</source>
            <translation>全部是</translation>
        </message>
    </context>
    <context>
        <name>EngineTexts</name>
        <message>
            <source>"%1" is not a mail address.</source>
            <translation>“%1”不是邮件地址。</translation>
        </message>
        <message numerus="yes">
            <source>%n mail(s) of the folder %1</source>
            <translation>
                <numerusform>文件夹 %1 中的 %n 封邮件</numerusform>
            </translation>
        </message>
        <message>
            <source>Archiving mail before %1</source>
            <translation>正在归档 %1 之前的邮件</translation>
        </message>
        <message>
            <source>Collecting older mail of %1</source>
            <translation>正在收取 %1 的历史邮件</translation>
        </message>
        <message>
            <source>Draft "%1" not stored on the server</source>
            <translation>草稿“%1”未能存到服务器</translation>
        </message>
        <message numerus="yes">
            <source>Filter rules acted on %1 of %n mail(s)</source>
            <translation>
                <numerusform>过滤规则处理了 %n 封邮件中的 %1 封</numerusform>
            </translation>
        </message>
        <message>
            <source>Importing mail</source>
            <translation>正在导入邮件</translation>
        </message>
        <message>
            <source>Importing mail into the archive</source>
            <translation>正在将邮件导入归档</translation>
        </message>
        <message>
            <source>Mail cannot be moved into that folder.</source>
            <translation>邮件不能移动到该文件夹。</translation>
        </message>
        <message>
            <source>Mail cannot be moved to a folder of another account.</source>
            <translation>邮件不能移动到其他账户的文件夹。</translation>
        </message>
        <message>
            <source>No mail failed.</source>
            <translation>没有失败的邮件。</translation>
        </message>
        <message>
            <source>Rebuilding the search index</source>
            <translation>正在重建搜索索引</translation>
        </message>
        <message>
            <source>Receiving mail</source>
            <translation>正在收取邮件</translation>
        </message>
        <message>
            <source>Running the filter rules on "%1"</source>
            <translation>正在对“%1”执行过滤规则</translation>
        </message>
        <message>
            <source>Sending "%1" to each recipient</source>
            <translation>正在将“%1”分别发送给每位收件人</translation>
        </message>
        <message>
            <source>Sending a read receipt for "%1"</source>
            <translation>正在发送“%1”的已读回执</translation>
        </message>
        <message>
            <source>Sent copy of "%1" not stored on the server</source>
            <translation>“%1”的已发送副本未能存到服务器</translation>
        </message>
        <message>
            <source>Storing imported mail on the server</source>
            <translation>正在将导入的邮件存到服务器</translation>
        </message>
        <message>
            <source>The account %1 could not be stored.</source>
            <translation>无法保存账户 %1。</translation>
        </message>
        <message>
            <source>The account %1 exists already.</source>
            <translation>账户 %1 已存在。</translation>
        </message>
        <message>
            <source>The mail could not be moved; it stays where it was.</source>
            <translation>无法移动邮件，邮件仍在原处。</translation>
        </message>
        <message>
            <source>The mail engine is not running.</source>
            <translation>邮件引擎未运行。</translation>
        </message>
        <message numerus="yes">
            <source>"%1" goes without %n picture(s) that could not be read:
%2</source>
            <translation>
                <numerusform>“%1”发送时缺少 %n 张无法读取的图片：
%2</numerusform>
            </translation>
        </message>
        <message>
            <source>The read receipt for "%1" was not sent.</source>
            <translation>“%1”的已读回执未能发送。</translation>
        </message>
        <message>
            <source>The server has no Trash folder and refused to make one. Deleted mail stays in the Deleted folder on this computer and, on the server, in the folder it was in. "Delete Permanently" removes it from the server too.</source>
            <translation>服务器没有垃圾箱文件夹，并且拒绝创建。删除的邮件保留在本机的“已删除”文件夹中，在服务器上仍留在原文件夹。“彻底删除”会同时从服务器删除。</translation>
        </message>
        <message>
            <source>The server has no folder for it or refused it; the copy on this computer stays.</source>
            <translation>服务器没有存放它的文件夹或拒绝了它；本机上的副本保留。</translation>
        </message>
        <message>
            <source>The server refused to make the folder "%1". It stays on this computer only, and so does mail you move into it: on the server that mail stays in the folder it was in. The same holds for any other folder of this account the server refuses to make.</source>
            <translation>服务器拒绝创建文件夹“%1”。该文件夹只保存在本机，移入其中的邮件也只在本机：这些邮件在服务器上仍留在原来的文件夹中。此账户中服务器拒绝创建的其他文件夹也是如此。</translation>
        </message>
        <message numerus="yes">
            <source>%n change(s) made on this computer were not made on the server: the folder they concern was made anew on the server since, so its messages are not the ones you changed. Nothing was deleted there; the folder's mail is received again.</source>
            <translation>
                <numerusform>本机所做的 %n 项更改未在服务器上执行：它们涉及的文件夹此后已在服务器上重新创建，其中的邮件已不是您更改的那些。服务器上没有删除任何邮件；该文件夹的邮件将重新接收。</numerusform>
            </translation>
        </message>
        <message>
            <source>The folder "%1" was not deleted on the server: not all of its mail could be moved to the server's Trash first. It stays on the server with its mail and comes back at the next receive.</source>
            <translation>文件夹“%1”未在服务器上删除：未能先将其中的全部邮件移到服务器的垃圾箱。它连同邮件保留在服务器上，并会在下次收信时重新出现。</translation>
        </message>
        <message>
            <source>Nothing was deleted on the server %2 for %1: the mail store on this computer could not write its latest mail to the disk for sure. The server keeps its copies. Check that the disk works and has free space.</source>
            <translation>服务器 %2 上没有为 %1 删除任何邮件：本机的邮件存储无法确保最新的邮件已写入磁盘。服务器保留其副本。请检查磁盘是否正常并有剩余空间。</translation>
        </message>
        <message>
            <source>The server %2 lists several mails for %1 under one identity, which POP3 does not allow. Each of them is received; on the server only those received whole in the same connection are deleted, the others stay there.</source>
            <translation>服务器 %2 把 %1 的多封邮件列在同一个标识下，这不符合 POP3 的规定。这些邮件都会被接收；服务器上只删除在同一次连接中完整接收的邮件，其余的保留在服务器上。</translation>
        </message>
    </context>
    <context>
        <name>EventDialog</name>
        <message numerus="yes">
            <source>%1 day(s) before</source>
            <translation>
                <numerusform>提前 %1 天</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%1 hour(s) before</source>
            <translation>
                <numerusform>提前 %1 小时</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%1 minutes before</source>
            <translation>
                <numerusform>提前 %1 分钟</numerusform>
            </translation>
        </message>
        <message>
            <source>All day</source>
            <translation>全天</translation>
        </message>
        <message>
            <source>At the start</source>
            <translation>开始时</translation>
        </message>
        <message>
            <source>End:</source>
            <translation>结束：</translation>
        </message>
        <message>
            <source>No reminder</source>
            <translation>不提醒</translation>
        </message>
        <message>
            <source>Notes:</source>
            <translation>备注：</translation>
        </message>
        <message>
            <source>Place:</source>
            <translation>地点：</translation>
        </message>
        <message>
            <source>Reminder:</source>
            <translation>提醒：</translation>
        </message>
        <message>
            <source>Start:</source>
            <translation>开始：</translation>
        </message>
        <message>
            <source>Title:</source>
            <translation>标题：</translation>
        </message>
    </context>
    <context>
        <name>FileDialog</name>
        <message>
            <source>Beyond the limit, will be truncated.</source>
            <translation>超出长度限制，将被截断。</translation>
        </message>
        <message>
            <source>Can only be letter or number!</source>
            <translation>只能是字母或数字！</translation>
        </message>
        <message>
            <source>Letters, digits and _ only, at most %1</source>
            <translation>只能包含字母、数字和 _，最多%1个字符</translation>
        </message>
        <message>
            <source>New Mail Folder Name:</source>
            <translation>新邮件夹名称：</translation>
        </message>
        <message>
            <source>Select Copy Mail Folder:</source>
            <translation>选择复制到的邮件夹：</translation>
        </message>
        <message>
            <source>Select Export Folder:</source>
            <translation>选择导出的邮件夹：</translation>
        </message>
        <message>
            <source>Select Import Folder:</source>
            <translation>选择导入的邮件夹：</translation>
        </message>
        <message>
            <source>Select Mail Folder:</source>
            <translation>选择邮件夹：</translation>
        </message>
        <message>
            <source>Select Move Dest Mail Folder:</source>
            <translation>选择移动到的邮件夹：</translation>
        </message>
        <message>
            <source>Select Parent Mail Folder:</source>
            <translation>选择上级邮件夹：</translation>
        </message>
    </context>
    <context>
        <name>FileMailDialog</name>
        <message>
            <source>%1</source>
            <translation>%1</translation>
        </message>
        <message>
            <source>%1,have %2 mails,all %3 zone,suggest you save to local</source>
            <translation>%1，共有 %2 封邮件，共占用 %3 空间，建议保存到本地</translation>
        </message>
        <message>
            <source>File Mail</source>
            <translation>归档邮件</translation>
        </message>
        <message>
            <source>customize time</source>
            <translation>自定义时间</translation>
        </message>
        <message>
            <source>delete mail sync from server</source>
            <translation>同时从服务器删除邮件</translation>
        </message>
        <message>
            <source>file mail</source>
            <translation>归档邮件</translation>
        </message>
        <message>
            <source>one year ago</source>
            <translation>一年前</translation>
        </message>
        <message>
            <source>six months ago</source>
            <translation>六个月前</translation>
        </message>
        <message>
            <source>the range of time</source>
            <translation>时间范围</translation>
        </message>
        <message>
            <source>three months ago</source>
            <translation>三个月前</translation>
        </message>
        <message>
            <source>to</source>
            <translation>至</translation>
        </message>
        <message>
            <source>two years ago</source>
            <translation>两年前</translation>
        </message>
    </context>
    <context>
        <name>Gantry</name>
        <message>
            <source>"%1" can run programs on this computer. Open it only when you trust its sender. Open it anyway?</source>
            <translation>“%1”可以在这台电脑上运行程序。仅当您信任其发件人时才打开。仍要打开吗？</translation>
        </message>
        <message>
            <source>Save All Attachment</source>
            <translation>保存全部附件</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>另存为</translation>
        </message>
        <message>
            <source>Saving the file failed.</source>
            <translation>文件保存失败。</translation>
        </message>
        <message>
            <source>Select Default Program</source>
            <translation>选择默认程序</translation>
        </message>
        <message>
            <source>The file does not exist.</source>
            <translation>文件不存在。</translation>
        </message>
        <message>
            <source>Zedo Mail</source>
            <translation>Zedo 邮箱</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>GuideDialog</name>
        <message>
            <source>Nimbo udisk</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>下一步</translation>
        </message>
    </context>
    <context>
        <name>HyperLinksDialog</name>
        <message>
            <source>Address:</source>
            <translation>地址：</translation>
        </message>
        <message>
            <source>Insert Link</source>
            <translation>插入链接</translation>
        </message>
        <message>
            <source>Text:</source>
            <translation>文字：</translation>
        </message>
        <message>
            <source>This kind of address cannot be linked.</source>
            <translation>这种地址不能设为链接。</translation>
        </message>
        <message>
            <source>Title:</source>
            <translation>标题：</translation>
        </message>
    </context>
    <context>
        <name>IMailSender</name>
        <message>
            <source>the account it is written from no longer exists</source>
            <translation>撰写它所用的账户已不存在</translation>
        </message>
        <message>
            <source>it could not be put together (an attachment or picture cannot be read)</source>
            <translation>无法生成邮件（某个附件或图片无法读取）</translation>
        </message>
    </context>
    <context>
        <name>ImportDialog</name>
        <message>
            <source>%1: %2 of %3</source>
            <translation>%1：%2 / %3</translation>
        </message>
        <message>
            <source>Click Start button to import 1.7 old version mails</source>
            <translation>点击“开始”导入 1.7 旧版本的邮件</translation>
        </message>
        <message>
            <source>Click Start button to import 2.0 old version mails</source>
            <translation>点击“开始”导入 2.0 旧版本的邮件</translation>
        </message>
        <message>
            <source>Click Start button to import old mail filter</source>
            <translation>点击“开始”导入旧的邮件分拣规则</translation>
        </message>
        <message>
            <source>Click Start button to import old mails</source>
            <translation>点击“开始”导入旧邮件</translation>
        </message>
        <message>
            <source>Click Start button to import old version mails</source>
            <translation>点击“开始”导入旧版本的邮件</translation>
        </message>
        <message>
            <source>Click Start button to move mail</source>
            <translation>点击“开始”移动邮件</translation>
        </message>
        <message>
            <source>Import Old Mail</source>
            <translation>导入旧邮件</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>开始</translation>
        </message>
        <message>
            <source>Stop</source>
            <translation>停止</translation>
        </message>
        <message>
            <source>Stopping...</source>
            <translation>正在停止...</translation>
        </message>
        <message>
            <source>The task could not be started.</source>
            <translation>任务无法启动。</translation>
        </message>
    </context>
    <context>
        <name>InputEncrptyPwdDlg</name>
        <message>
            <source>Email encrypt</source>
            <translation>邮件加密</translation>
        </message>
        <message>
            <source>Show the password</source>
            <translation>显示密码</translation>
        </message>
        <message>
            <source>The recipient, enter the following password to check email:</source>
            <translation>收件人需输入以下密码才能查看邮件：</translation>
        </message>
    </context>
    <context>
        <name>LabelDialog</name>
        <message>
            <source>edit Label</source>
            <translation>编辑标签</translation>
        </message>
        <message>
            <source>new Label</source>
            <translation>新建标签</translation>
        </message>
        <message>
            <source>please input the label name</source>
            <translation>请输入标签名称</translation>
        </message>
        <message>
            <source>sign name:</source>
            <translation>标签名称：</translation>
        </message>
        <message>
            <source>the label had existed</source>
            <translation>该标签已存在</translation>
        </message>
    </context>
    <context>
        <name>LabelManageDialog</name>
        <message>
            <source>Label Manage</source>
            <translation>标签管理</translation>
        </message>
        <message>
            <source>you can edit,move or delete label</source>
            <translation>您可以编辑、移动或删除标签</translation>
        </message>
    </context>
    <context>
        <name>LabelManageModel</name>
        <message>
            <source>Name</source>
            <translation>名称</translation>
        </message>
    </context>
    <context>
        <name>LockoutPwdDialog</name>
        <message>
            <source>Change Lock Password</source>
            <translation>修改锁定密码</translation>
        </message>
        <message>
            <source>Change lock password success</source>
            <translation>锁定密码修改成功</translation>
        </message>
        <message>
            <source>Confirm password:</source>
            <translation>确认密码：</translation>
        </message>
        <message>
            <source>Input password:</source>
            <translation>输入密码：</translation>
        </message>
        <message>
            <source>Lock password:</source>
            <translation>锁定密码：</translation>
        </message>
        <message>
            <source>Mail Account:</source>
            <translation>邮件账户：</translation>
        </message>
        <message>
            <source>Mail Password:</source>
            <translation>邮件密码：</translation>
        </message>
        <message>
            <source>New password:</source>
            <translation>新密码：</translation>
        </message>
        <message>
            <source>Old password:</source>
            <translation>旧密码：</translation>
        </message>
        <message>
            <source>Password length of 6 to 20 characters</source>
            <translation>密码长度为 6 到 20 个字符</translation>
        </message>
        <message>
            <source>Password lock for locking the client in order to protect the important information.</source>
            <translation>密码锁用于锁定客户端，以保护重要信息。</translation>
        </message>
        <message>
            <source>Please enter a password within 20</source>
            <translation>请输入不超过 20 位的密码</translation>
        </message>
        <message>
            <source>Please enter the lock password to unlock.</source>
            <translation>请输入锁定密码以解锁。</translation>
        </message>
        <message>
            <source>Please select a mail account for validation.</source>
            <translation>请选择一个邮件账户进行验证。</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>退出</translation>
        </message>
        <message>
            <source>Relieve Lock</source>
            <translation>解锁</translation>
        </message>
        <message>
            <source>Remove Lock</source>
            <translation>解除锁定</translation>
        </message>
        <message>
            <source>Set Lock Password error.Error code:%1</source>
            <translation>设置锁定密码出错。错误代码：%1</translation>
        </message>
        <message>
            <source>System Lock Password</source>
            <translation>系统锁定密码</translation>
        </message>
        <message>
            <source>The original password mistake, please enter again</source>
            <translation>原密码错误，请重新输入</translation>
        </message>
        <message>
            <source>The password is error,please repeat input!</source>
            <translation>密码错误，请重新输入！</translation>
        </message>
        <message>
            <source>Verify password input, please input again</source>
            <translation>两次输入的密码不一致，请重新输入</translation>
        </message>
        <message>
            <source>remove</source>
            <translation>解除</translation>
        </message>
        <message>
            <source>return</source>
            <translation>返回</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>LoginDialog</name>
        <message>
            <source>Rozavudido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>input phone number</source>
            <translation>请输入手机号码</translation>
        </message>
        <message>
            <source>login</source>
            <translation>登录</translation>
        </message>
        <message>
            <source>password is empty</source>
            <translation>号码不能为空</translation>
        </message>
        <message>
            <source>phone number shuold 11</source>
            <translation>手机号码应为11位</translation>
        </message>
        <message>
            <source>the account could not be created</source>
            <translation>无法创建账号</translation>
        </message>
    </context>
    <context>
        <name>MailFolder</name>
        <message>
            <source>Archive Folder Export</source>
            <translation>归档邮件夹导出</translation>
        </message>
        <message>
            <source>Archive Folder Import</source>
            <translation>归档邮件夹导入</translation>
        </message>
        <message>
            <source>Are you sure you want to completely delete all the mails in this folder?</source>
            <translation>确定要彻底删除此邮件夹中的所有邮件吗？</translation>
        </message>
        <message>
            <source>Are you sure you want to delete all the mails in this folder?</source>
            <translation>确定要删除此邮件夹中的所有邮件吗？</translation>
        </message>
        <message>
            <source>Could not delete the folder that included sub folders.</source>
            <translation>无法删除包含子邮件夹的邮件夹。</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>DeleteMailArchive</source>
            <translation>删除邮件归档</translation>
        </message>
        <message>
            <source>File Mail</source>
            <translation>归档邮件</translation>
        </message>
        <message>
            <source>Import mail</source>
            <translation>导入邮件</translation>
        </message>
        <message>
            <source>Mails will be moved to deleted folder.</source>
            <translation>邮件将被移到已删除邮件夹。</translation>
        </message>
        <message>
            <source>Mark all readed</source>
            <translation>全部标为已读</translation>
        </message>
        <message>
            <source>Move Mail</source>
            <translation>移动邮件</translation>
        </message>
        <message>
            <source>New folder</source>
            <translation>新建邮件夹</translation>
        </message>
        <message>
            <source>No mail (.eml files) could be imported from "%1".</source>
            <translation>无法从“%1”导入邮件（.eml 文件）。</translation>
        </message>
        <message>
            <source>No mail files (.eml) were found in what you picked.</source>
            <translation>所选内容中没有找到邮件文件（.eml）。</translation>
        </message>
        <message>
            <source>Non Spam</source>
            <translation>非垃圾邮件</translation>
        </message>
        <message numerus="yes">
            <source>Only %1 of %2 mails could be exported to "%3".</source>
            <translation>
                <numerusform>只有 %2 封中的 %1 封邮件能导出到“%3”。</numerusform>
            </translation>
        </message>
        <message>
            <source>Open Directory</source>
            <translation>打开目录</translation>
        </message>
        <message>
            <source>Please delete the folder in the mail first, then delete this folder.</source>
            <translation>请先删除邮件夹中的邮件，再删除此邮件夹。</translation>
        </message>
        <message>
            <source>Please enter the name of the folder.</source>
            <translation>请输入邮件夹的名称。</translation>
        </message>
        <message>
            <source>Please enter the name of the new folder.</source>
            <translation>请输入新邮件夹的名称。</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>重命名</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>垃圾邮件</translation>
        </message>
        <message>
            <source>The archive could not be deleted completely.</source>
            <translation>归档无法完全删除。</translation>
        </message>
        <message>
            <source>The folder "%1" could not be created there. A folder of that name may exist already.</source>
            <translation>无法在此创建邮件夹“%1”。可能已存在同名邮件夹。</translation>
        </message>
        <message>
            <source>The folder could not be deleted.</source>
            <translation>邮件夹无法删除。</translation>
        </message>
        <message>
            <source>The folder could not be renamed to "%1". A folder of that name may exist already.</source>
            <translation>邮件夹无法重命名为“%1”。可能已存在同名邮件夹。</translation>
        </message>
        <message>
            <source>The mail could not be imported into this folder.</source>
            <translation>邮件无法导入到此邮件夹。</translation>
        </message>
        <message>
            <source>The mails could not be moved to "%1".</source>
            <translation>邮件无法移到“%1”。</translation>
        </message>
        <message>
            <source>The mails of this folder could not be deleted.</source>
            <translation>此邮件夹的邮件无法删除。</translation>
        </message>
        <message>
            <source>The mails of this folder could not be marked as read.</source>
            <translation>此邮件夹的邮件无法标为已读。</translation>
        </message>
        <message>
            <source>This folder is not an archive of the account.</source>
            <translation>此邮件夹不是该账户的归档。</translation>
        </message>
        <message>
            <source>account setting</source>
            <translation>账户设置</translation>
        </message>
        <message>
            <source>archive mail will stop and all archive mails will be deleted, continue?</source>
            <translation>邮件归档将停止，所有归档邮件将被删除，是否继续？</translation>
        </message>
        <message>
            <source>clear delete_folder</source>
            <translation>清空已删除</translation>
        </message>
        <message>
            <source>clear junk_folder</source>
            <translation>清空垃圾邮件</translation>
        </message>
        <message>
            <source>clear sent_folder</source>
            <translation>清空已发送</translation>
        </message>
        <message>
            <source>receive mail</source>
            <translation>收邮件</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>MailFolderModel</name>
        <message>
            <source>Common Folder</source>
            <translation>常用文件夹</translation>
        </message>
        <message>
            <source>Common Folders</source>
            <translation>常用文件夹</translation>
        </message>
        <message>
            <source>Deleted</source>
            <translation>已删除</translation>
        </message>
        <message>
            <source>Drafts</source>
            <translation>草稿箱</translation>
        </message>
        <message>
            <source>Inbox</source>
            <translation>收件箱</translation>
        </message>
        <message>
            <source>Junk</source>
            <translation>垃圾邮件</translation>
        </message>
        <message>
            <source>Labels</source>
            <translation>标签</translation>
        </message>
        <message>
            <source>Sent</source>
            <translation>已发送</translation>
        </message>
        <message>
            <source>Star Mail</source>
            <translation>星标邮件</translation>
        </message>
    </context>
    <context>
        <name>MailHeader</name>
        <message>
            <source>BCC</source>
            <translation>密送</translation>
        </message>
        <message>
            <source>CC</source>
            <translation>抄送</translation>
        </message>
        <message>
            <source>Hide Infomation</source>
            <translation>隐藏详情</translation>
        </message>
        <message>
            <source>Show Infomation</source>
            <translation>显示详情</translation>
        </message>
        <message>
            <source>at</source>
            <translation>于</translation>
        </message>
        <message>
            <source>copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>da</source>
            <translation>大</translation>
        </message>
        <message>
            <source>jian</source>
            <translation>间</translation>
        </message>
        <message>
            <source>recipient</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>send to </source>
            <translation>发送给</translation>
        </message>
        <message>
            <source>sender</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>shi</source>
            <translation>时</translation>
        </message>
        <message>
            <source>write mail</source>
            <translation>写邮件</translation>
        </message>
        <message>
            <source>xiao</source>
            <translation>小</translation>
        </message>
    </context>
    <context>
        <name>MailList</name>
        <message numerus="yes">
            <source>%1(total%2package)</source>
            <translation>
                <numerusform>%1（共%n封）</numerusform>
            </translation>
        </message>
        <message>
            <source>&gt;&gt;more</source>
            <translation>&gt;&gt;更多</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>高级</translation>
        </message>
        <message>
            <source>Contact: </source>
            <translation>联系人：</translation>
        </message>
        <message numerus="yes">
            <source>Mails are not collect</source>
            <translation>
                <numerusform>%n封邮件尚未收取</numerusform>
            </translation>
        </message>
        <message>
            <source>Mails are not syncOld</source>
            <translation>封邮件尚未收取</translation>
        </message>
        <message>
            <source>Search %1</source>
            <translation>搜索%1</translation>
        </message>
        <message>
            <source>Show the advanced search</source>
            <translation>显示高级搜索</translation>
        </message>
        <message>
            <source>Try to search for all messages</source>
            <translation>尝试搜索全部邮件</translation>
        </message>
        <message>
            <source>all</source>
            <translation>全部</translation>
        </message>
        <message>
            <source>collect %1</source>
            <translation>收取 %1 封</translation>
        </message>
        <message>
            <source>view contact email</source>
            <translation>查看联系人邮件</translation>
        </message>
    </context>
    <context>
        <name>MailListDelegate</name>
        <message>
            <source> (Show All)</source>
            <translation>（显示全部）</translation>
        </message>
        <message>
            <source> (Show Recently)</source>
            <translation>（显示最近）</translation>
        </message>
        <message>
            <source>Top Mail</source>
            <translation>置顶邮件</translation>
        </message>
    </context>
    <context>
        <name>MailListDelegateLR</name>
        <message>
            <source>Yestoday</source>
            <translation>昨天</translation>
        </message>
    </context>
    <context>
        <name>MailListHeaderAbv</name>
        <message>
            <source>Ascending</source>
            <translation>升序</translation>
        </message>
        <message>
            <source>Attachment</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>Biggest</source>
            <translation>最大</translation>
        </message>
        <message>
            <source>Contact</source>
            <translation>联系人</translation>
        </message>
        <message>
            <source>Descending</source>
            <translation>降序</translation>
        </message>
        <message>
            <source>From A to Z</source>
            <translation>从 A 到 Z</translation>
        </message>
        <message>
            <source>From Z to A</source>
            <translation>从 Z 到 A</translation>
        </message>
        <message>
            <source>Is Readed</source>
            <translation>是否已读</translation>
        </message>
        <message>
            <source>Newest</source>
            <translation>最新</translation>
        </message>
        <message>
            <source>No</source>
            <translation>否</translation>
        </message>
        <message>
            <source>Oldest</source>
            <translation>最早</translation>
        </message>
        <message>
            <source>Readed</source>
            <translation>已读</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>大小</translation>
        </message>
        <message>
            <source>Smallest</source>
            <translation>最小</translation>
        </message>
        <message>
            <source>Subject</source>
            <translation>主题</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>时间</translation>
        </message>
        <message>
            <source>UnReaded</source>
            <translation>未读</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>是</translation>
        </message>
    </context>
    <context>
        <name>MailListModel</name>
        <message>
            <source>Sending failed: %1</source>
            <translation>发送失败：%1</translation>
        </message>
        <message>
            <source>All Mail</source>
            <translation>全部邮件</translation>
        </message>
        <message>
            <source>Earlier</source>
            <translation>更早</translation>
        </message>
        <message>
            <source>Last Month</source>
            <translation>上月</translation>
        </message>
        <message>
            <source>Last Week</source>
            <translation>上周</translation>
        </message>
        <message>
            <source>Read</source>
            <translation>已读</translation>
        </message>
        <message>
            <source>Recipients</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>Sender</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>大小</translation>
        </message>
        <message>
            <source>Subject</source>
            <translation>主题</translation>
        </message>
        <message>
            <source>This Month</source>
            <translation>本月</translation>
        </message>
        <message>
            <source>This Week</source>
            <translation>本周</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>时间</translation>
        </message>
        <message>
            <source>Today</source>
            <translation>今天</translation>
        </message>
        <message>
            <source>Top Mail</source>
            <translation>置顶邮件</translation>
        </message>
        <message>
            <source>Unread</source>
            <translation>未读</translation>
        </message>
        <message>
            <source>With Attachments</source>
            <translation>有附件</translation>
        </message>
        <message>
            <source>Without Attachments</source>
            <translation>无附件</translation>
        </message>
        <message>
            <source>Yesterday</source>
            <translation>昨天</translation>
        </message>
        <message>
            <source>abbreviations</source>
            <translation>摘要</translation>
        </message>
        <message>
            <source>folder</source>
            <translation>邮件夹</translation>
        </message>
    </context>
    <context>
        <name>MailListView</name>
        <message>
            <source>Cancel Star</source>
            <translation>取消星标</translation>
        </message>
        <message>
            <source>Completely Delete</source>
            <translation>彻底删除</translation>
        </message>
        <message>
            <source>Create Distribution Rule</source>
            <translation>创建分拣规则</translation>
        </message>
        <message>
            <source>Do you want to Completely Delete?</source>
            <translation>确定要彻底删除吗？</translation>
        </message>
        <message>
            <source>Export mail</source>
            <translation>导出邮件</translation>
        </message>
        <message>
            <source>Mark Readed</source>
            <translation>标记为已读</translation>
        </message>
        <message>
            <source>Mark Star</source>
            <translation>标记星标</translation>
        </message>
        <message>
            <source>Mark UnReaded</source>
            <translation>标记为未读</translation>
        </message>
        <message>
            <source>Non Spam</source>
            <translation>非垃圾邮件</translation>
        </message>
        <message>
            <source>Open Directory</source>
            <translation>打开目录</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>垃圾邮件</translation>
        </message>
        <message>
            <source>completely delete</source>
            <translation>彻底删除</translation>
        </message>
        <message>
            <source>copy to folder</source>
            <translation>复制到文件夹</translation>
        </message>
        <message>
            <source>delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>edit again</source>
            <translation>再次编辑</translation>
        </message>
        <message>
            <source>forward</source>
            <translation>转发</translation>
        </message>
        <message>
            <source>move to</source>
            <translation>移动到</translation>
        </message>
        <message>
            <source>move to folder</source>
            <translation>移动到文件夹</translation>
        </message>
        <message>
            <source>reply</source>
            <translation>回复</translation>
        </message>
        <message>
            <source>reply all</source>
            <translation>回复全部</translation>
        </message>
        <message>
            <source>spam</source>
            <translation>垃圾邮件</translation>
        </message>
    </context>
    <context>
        <name>MailReader</name>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Cc:</source>
            <translation>抄送：</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Copy Link</source>
            <translation>复制链接</translation>
        </message>
        <message>
            <source>Date:</source>
            <translation>日期：</translation>
        </message>
        <message>
            <source>Export mail</source>
            <translation>导出邮件</translation>
        </message>
        <message>
            <source>From:</source>
            <translation>发件人：</translation>
        </message>
        <message>
            <source>Have send a read receipt to the sender</source>
            <translation>已向发件人发送阅读回执</translation>
        </message>
        <message>
            <source>Images</source>
            <translation>图片</translation>
        </message>
        <message>
            <source>Is sending has read receipt</source>
            <translation>正在发送阅读回执</translation>
        </message>
        <message>
            <source>Loading...</source>
            <translation>正在加载...</translation>
        </message>
        <message>
            <source>Mail Coding</source>
            <translation>邮件编码</translation>
        </message>
        <message>
            <source>No folder for the print files could be created.</source>
            <translation>无法创建打印文件的目录。</translation>
        </message>
        <message>
            <source>No page could be rendered for printing.</source>
            <translation>没有可供打印的页面。</translation>
        </message>
        <message>
            <source>No printer was given.</source>
            <translation>未指定打印机。</translation>
        </message>
        <message>
            <source>Open Directory</source>
            <translation>打开目录</translation>
        </message>
        <message>
            <source>Open Link</source>
            <translation>打开链接</translation>
        </message>
        <message>
            <source>Open link</source>
            <translation>打开链接</translation>
        </message>
        <message>
            <source>Open the real target</source>
            <translation>打开真实地址</translation>
        </message>
        <message>
            <source>Page %1 could not be read for printing.</source>
            <translation>无法读取第 %1 页进行打印。</translation>
        </message>
        <message>
            <source>Please wait for downloading</source>
            <translation>请等待下载完成</translation>
        </message>
        <message>
            <source>Preparing the pages for printing...</source>
            <translation>正在准备打印页面...</translation>
        </message>
        <message>
            <source>Print</source>
            <translation>打印</translation>
        </message>
        <message>
            <source>Print Preview</source>
            <translation>打印预览</translation>
        </message>
        <message>
            <source>Printing was cancelled.</source>
            <translation>打印已取消。</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>另存为</translation>
        </message>
        <message>
            <source>Save Image</source>
            <translation>保存图片</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>全选</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>发送</translation>
        </message>
        <message>
            <source>Subject:</source>
            <translation>主题：</translation>
        </message>
        <message>
            <source>The email has been sent via mass single show separately to each recipient</source>
            <translation>此邮件已通过群发单显分别发送给每位收件人</translation>
        </message>
        <message>
            <source>The image could not be saved.</source>
            <translation>图片无法保存。</translation>
        </message>
        <message>
            <source>The mail body could not be loaded. It is shown as soon as it arrives.</source>
            <translation>邮件正文无法加载。收到后会立即显示。</translation>
        </message>
        <message>
            <source>The mail body could not be shown.</source>
            <translation>邮件正文无法显示。</translation>
        </message>
        <message>
            <source>The mail could not be exported.</source>
            <translation>邮件无法导出。</translation>
        </message>
        <message>
            <source>The mail could not be printed to a PDF file.</source>
            <translation>邮件无法打印到 PDF 文件。</translation>
        </message>
        <message>
            <source>The mail could not be sent on to the remaining recipients, please try again later</source>
            <translation>无法继续发送给其余收件人，请稍后再试</translation>
        </message>
        <message>
            <source>The page renderer (mutool) was not found; please install mupdf-tools.</source>
            <translation>未找到页面渲染程序（mutool），请安装 mupdf-tools。</translation>
        </message>
        <message>
            <source>The page renderer could not be started: %1</source>
            <translation>页面渲染程序无法启动：%1</translation>
        </message>
        <message>
            <source>The page renderer failed (exit code %1).</source>
            <translation>页面渲染程序失败（退出码 %1）。</translation>
        </message>
        <message>
            <source>The page renderer took too long and was stopped.</source>
            <translation>页面渲染程序耗时过长，已被停止。</translation>
        </message>
        <message>
            <source>The printer could not be opened.</source>
            <translation>无法打开打印机。</translation>
        </message>
        <message>
            <source>The printer refused a new page.</source>
            <translation>打印机拒绝了新页面。</translation>
        </message>
        <message>
            <source>The read receipt could not be sent, please try again later</source>
            <translation>阅读回执无法发送，请稍后再试</translation>
        </message>
        <message>
            <source>The sender could not be remembered; the pictures are shown this time.</source>
            <translation>无法记住该发件人；本次仍显示图片。</translation>
        </message>
        <message>
            <source>The sender hope to receive your read receipt, send the receipt?</source>
            <translation>发件人希望收到您的阅读回执，是否发送回执？</translation>
        </message>
        <message>
            <source>There is no mail to print.</source>
            <translation>没有可打印的邮件。</translation>
        </message>
        <message numerus="yes">
            <source>This is a single show a mass E-mail, there are %1 recipient undelivered</source>
            <translation>
                <numerusform>这是一封群发单显邮件，有 %1 位收件人未送达</numerusform>
            </translation>
        </message>
        <message>
            <source>This link shows "%1" but leads somewhere else:</source>
            <translation>此链接显示为“%1”，但实际指向别处：</translation>
        </message>
        <message>
            <source>To:</source>
            <translation>收件人：</translation>
        </message>
        <message>
            <source>View mail html code</source>
            <translation>查看邮件 HTML 代码</translation>
        </message>
        <message>
            <source>View mail source code</source>
            <translation>查看邮件源码</translation>
        </message>
        <message>
            <source>cp936</source>
            <translation>cp936</translation>
        </message>
        <message>
            <source>decode again</source>
            <translation>重新解码</translation>
        </message>
        <message>
            <source>edit again</source>
            <translation>再次编辑</translation>
        </message>
        <message>
            <source>forward</source>
            <translation>转发</translation>
        </message>
        <message>
            <source>keepSend</source>
            <translation>继续发送</translation>
        </message>
        <message>
            <source>reply</source>
            <translation>回复</translation>
        </message>
        <message>
            <source>reply all</source>
            <translation>回复全部</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>utf-8</source>
            <translation>utf-8</translation>
        </message>
    </context>
    <context>
        <name>MailSearchEdit</name>
        <message>
            <source>Search recive box</source>
            <translation>搜索收件箱</translation>
        </message>
        <message>
            <source>attachment</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>date</source>
            <translation>日期</translation>
        </message>
        <message>
            <source>in one day</source>
            <translation>一天内</translation>
        </message>
        <message>
            <source>in one month</source>
            <translation>一个月内</translation>
        </message>
        <message>
            <source>in one year</source>
            <translation>一年内</translation>
        </message>
        <message>
            <source>in onw week</source>
            <translation>一周内</translation>
        </message>
        <message>
            <source>in six month</source>
            <translation>六个月内</translation>
        </message>
        <message>
            <source>in three day</source>
            <translation>三天内</translation>
        </message>
        <message>
            <source>in two month</source>
            <translation>两个月内</translation>
        </message>
        <message>
            <source>in two week</source>
            <translation>两周内</translation>
        </message>
        <message>
            <source>no limit</source>
            <translation>不限</translation>
        </message>
        <message>
            <source>recipients</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>sender</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>subject</source>
            <translation>主题</translation>
        </message>
        <message>
            <source>text</source>
            <translation>正文</translation>
        </message>
    </context>
    <context>
        <name>MailSubject</name>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>全选</translation>
        </message>
    </context>
    <context>
        <name>MailToolBar</name>
        <message>
            <source>Accommodation Distribution</source>
            <translation>分拣</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected message? After complete delete mail will not be restored.</source>
            <translation>确定要删除所选邮件吗？彻底删除后邮件将无法恢复。</translation>
        </message>
        <message>
            <source>Completely Delete</source>
            <translation>彻底删除</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Create Distribution Rule</source>
            <translation>创建分拣规则</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Formard</source>
            <translation>转发</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>导入</translation>
        </message>
        <message>
            <source>Label</source>
            <translation>标签</translation>
        </message>
        <message>
            <source>Manager Rule</source>
            <translation>管理规则</translation>
        </message>
        <message>
            <source>Move</source>
            <translation>移动</translation>
        </message>
        <message>
            <source>Non Spam</source>
            <translation>非垃圾邮件</translation>
        </message>
        <message>
            <source>Print Preview</source>
            <translation>打印预览</translation>
        </message>
        <message>
            <source>Readed/Unreaded</source>
            <translation>已读/未读</translation>
        </message>
        <message>
            <source>Reply</source>
            <translation>回复</translation>
        </message>
        <message>
            <source>Reply All</source>
            <translation>回复全部</translation>
        </message>
        <message>
            <source>Reply All(With attachment)</source>
            <translation>回复全部（带附件）</translation>
        </message>
        <message>
            <source>Reply(With attachment)</source>
            <translation>回复（带附件）</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>垃圾邮件</translation>
        </message>
        <message>
            <source>Target Star</source>
            <translation>标记星标</translation>
        </message>
        <message>
            <source>attackment</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>copy to folder</source>
            <translation>复制到邮件夹</translation>
        </message>
        <message>
            <source>move to folder</source>
            <translation>移动到邮件夹</translation>
        </message>
        <message>
            <source>print</source>
            <translation>打印</translation>
        </message>
    </context>
    <context>
        <name>MailWriter</name>
        <message>
            <source>The mail was neither sent nor kept in Drafts: %1. It is only in this window.</source>
            <translation>邮件既未发送，也未能保存到草稿箱：%1。它目前只在此窗口中。</translation>
        </message>
        <message>
            <source>the mail engine did not take it</source>
            <translation>邮件引擎未能接受它</translation>
        </message>
        <message>
            <source>The mail was not sent: %1.</source>
            <translation>邮件未发送：%1。</translation>
        </message>
        <message>
            <source>%1 has opened,please close it make sure send mail success!</source>
            <translation>%1 已被打开，请关闭它以确保邮件发送成功！</translation>
        </message>
        <message>
            <source>%1 is folder,can't as enclosure.</source>
            <translation>%1 是文件夹，不能作为附件。</translation>
        </message>
        <message>
            <source>%1 is no exists</source>
            <translation>%1 不存在</translation>
        </message>
        <message>
            <source>%1 is no exists,would you continue to send Email?</source>
            <translation>%1 不存在，是否继续发送邮件？</translation>
        </message>
        <message>
            <source>&lt;</source>
            <translation>&lt;</translation>
        </message>
        <message>
            <source>&lt;/div&gt;</source>
            <translation>&lt;/div&gt;</translation>
        </message>
        <message>
            <source>&lt;div style ="color:#333333; font-Size:12pt;font-family:DejaVu Sans, Noto Sans CJK SC, sans-serif;"&gt;</source>
            <translation>&lt;div style ="color:#333333; font-Size:12pt;font-family:DejaVu Sans, Noto Sans CJK SC, sans-serif;"&gt;</translation>
        </message>
        <message>
            <source>&gt;</source>
            <translation>&gt;</translation>
        </message>
        <message>
            <source>Add Attachment</source>
            <translation>添加附件</translation>
        </message>
        <message>
            <source>Addresser :</source>
            <translation>发件人：</translation>
        </message>
        <message>
            <source>Enclosure</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>Enclosure :</source>
            <translation>附件：</translation>
        </message>
        <message>
            <source>Fw:</source>
            <translation>转发：</translation>
        </message>
        <message>
            <source>Has requested to read receipt</source>
            <translation>已请求阅读回执</translation>
        </message>
        <message>
            <source>Re:</source>
            <translation>回复：</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>发送</translation>
        </message>
        <message>
            <source>Subject :</source>
            <translation>主题：</translation>
        </message>
        <message>
            <source>Subject is empty,would you continue to send ? </source>
            <translation>主题为空，是否继续发送？</translation>
        </message>
        <message>
            <source>The draft was not saved: %1</source>
            <translation>草稿未保存：%1</translation>
        </message>
        <message>
            <source>The mail is kept in Drafts.</source>
            <translation>邮件已保存在草稿箱中。</translation>
        </message>
        <message>
            <source>It could not be kept in Drafts either: %1. It is only in this window.</source>
            <translation>邮件也未能保存到草稿箱：%1。它目前只在此窗口中。</translation>
        </message>
        <message>
            <source>The email address is Empty</source>
            <translation>邮件地址为空</translation>
        </message>
        <message>
            <source>The mail address %1 is not valid.</source>
            <translation>邮件地址 %1 无效。</translation>
        </message>
        <message>
            <source>The mail is voer %1,would you send continue?</source>
            <translation>邮件超过 %1，是否继续发送？</translation>
        </message>
        <message>
            <source>The size of attachments is voer %1,please use other way to upload.</source>
            <translation>附件大小超过 %1，请使用其他方式上传。</translation>
        </message>
        <message>
            <source>Your mail mentioned in the attachment,
 but you didn't add attachments. 
 Would you continue to send ? </source>
            <translation>您的邮件中提到了附件，
但您没有添加附件。
是否继续发送？</translation>
        </message>
        <message>
            <source>at %1 save draft</source>
            <translation>于 %1 保存草稿</translation>
        </message>
        <message>
            <source>ccipient</source>
            <translation>抄送</translation>
        </message>
        <message>
            <source>recipient</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>send mail failed, please contact supporter.</source>
            <translation>邮件发送失败，请联系技术支持。</translation>
        </message>
        <message>
            <source>sender</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>subject</source>
            <translation>主题</translation>
        </message>
        <message>
            <source>time</source>
            <translation>时间</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>MailWriterToolBar</name>
        <message>
            <source>Add Attachment</source>
            <translation>添加附件</translation>
        </message>
        <message>
            <source>AddBCC</source>
            <translation>添加密送</translation>
        </message>
        <message>
            <source>Addresser</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>Contacts</source>
            <translation>联系人</translation>
        </message>
        <message>
            <source>Mass to single</source>
            <translation>群发单显</translation>
        </message>
        <message>
            <source>Read receipt</source>
            <translation>阅读回执</translation>
        </message>
        <message>
            <source>Save As Draft</source>
            <translation>存为草稿</translation>
        </message>
    </context>
    <context>
        <name>MailWriterWindow</name>
        <message>
            <source>This mail could not be sent: %1</source>
            <translation>此邮件未能发出：%1</translation>
        </message>
        <message>
            <source>-MailWriter</source>
            <translation>-写邮件</translation>
        </message>
        <message>
            <source>MailWriter</source>
            <translation>写邮件</translation>
        </message>
        <message>
            <source>The draft could not be saved: %1</source>
            <translation>草稿无法保存：%1</translation>
        </message>
        <message>
            <source>The email content had changed,would you want to save?</source>
            <translation>邮件内容已更改，是否保存？</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message numerus="yes">
            <source>%n mail(s) of the older version could not be moved. The log names each and says why. The older version's mail store and message files are kept as they are.</source>
            <translation>
                <numerusform>有 %n 封旧版本的邮件未能迁移，日志中列出了每一封及其原因。旧版本的邮件库和邮件文件均保持原样。</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n row(s) of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</source>
            <translation>
                <numerusform>旧版本的文件夹、规则、标签及邮件的标签中有 %n 行未能读取，日志中列出了损坏之处。</numerusform>
            </translation>
        </message>
        <message>
            <source>Some rows of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</source>
            <translation>旧版本的文件夹、规则、标签及邮件的标签中有部分行未能读取，日志中列出了损坏之处。</translation>
        </message>
        <message>
            <source>Every mail of the older version was moved, but its mail store could not be read whole; the log says what was met.</source>
            <translation>旧版本的邮件已全部迁移，但其邮件库未能完整读取，日志中说明了所遇到的问题。</translation>
        </message>
        <message>
            <source>The older version's mail store and message files are kept as they are.</source>
            <translation>旧版本的邮件库和邮件文件均保持原样。</translation>
        </message>
        <message numerus="yes">
            <source>%n IMAP mail(s) of the older version were not moved because their message file is shorter than the older version recorded: a download cut short, or a mail the older version deleted itself. This is no damage; their files are kept.</source>
            <translation>
                <numerusform>有 %n 封旧版本的 IMAP 邮件未迁移，因为其邮件文件比旧版本记录的短：下载被中断，或是旧版本自己删除的邮件。这不是损坏，这些文件均予保留。</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n mail(s) of the older version could not be moved at the last %1 starts, for the same cause.</source>
            <translation>
                <numerusform>在最近 %1 次启动中，有 %n 封旧版本的邮件因同一原因未能迁移。</numerusform>
            </translation>
        </message>
        <message>
            <source>The older version's folders, rules and labels could not be read at the last %1 starts, for the same cause.</source>
            <translation>在最近 %1 次启动中，旧版本的文件夹、规则和标签因同一原因未能读取。</translation>
        </message>
        <message>
            <source>The older mail store could not be opened or read: memory or open files ran short, or the file was away.</source>
            <translation>旧版本的邮件库无法打开或读取：内存或可打开的文件数不足，或文件不在原处。</translation>
        </message>
        <message>
            <source>Close programs that use much memory, make sure the file mailDb.fdb is in the data folder, and start Zedo again; the move goes on by itself.</source>
            <translation>请关闭占用大量内存的程序，确认文件 mailDb.fdb 位于数据文件夹中，然后重新启动 Zedo；迁移会自动继续。</translation>
        </message>
        <message>
            <source>The program that reads the older store (cistern) could not be started or stopped answering.</source>
            <translation>读取旧版本邮件库的程序（cistern）无法启动或停止了响应。</translation>
        </message>
        <message>
            <source>Make sure the program cistern installed with Zedo is in place and may run, and start Zedo again; the move goes on by itself.</source>
            <translation>请确认随 Zedo 安装的程序 cistern 在原处且可以运行，然后重新启动 Zedo；迁移会自动继续。</translation>
        </message>
        <message>
            <source>This computer's mail store refused them, for example because the disk is full.</source>
            <translation>本机的邮件库拒绝了这些邮件，例如因为磁盘已满。</translation>
        </message>
        <message>
            <source>Free some disk space and start Zedo again; the move goes on by itself.</source>
            <translation>请释放一些磁盘空间，然后重新启动 Zedo；迁移会自动继续。</translation>
        </message>
        <message>
            <source>%1 %2</source>
            <comment>two sentences of one message, one after the other</comment>
            <translation>%1%2</translation>
        </message>
        <message>
            <source>
 (Nimbo account can not used in lan,please check)</source>
            <translation>
（Nimbo 账户不能在局域网中使用，请检查）</translation>
        </message>
        <message>
            <source>     %1</source>
            <translation>     %1</translation>
        </message>
        <message>
            <source> mails, a total of </source>
            <translation> 封邮件，共 </translation>
        </message>
        <message>
            <source>.</source>
            <translation>。</translation>
        </message>
        <message>
            <source>About</source>
            <translation>关于</translation>
        </message>
        <message>
            <source>Lock Client</source>
            <translation>锁定客户端</translation>
        </message>
        <message>
            <source>Lock code has been removed</source>
            <translation>锁定密码已解除</translation>
        </message>
        <message>
            <source>Manage label</source>
            <translation>管理标签</translation>
        </message>
        <message>
            <source>Minimization</source>
            <translation>最小化</translation>
        </message>
        <message>
            <source>New Label</source>
            <translation>新建标签</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>退出</translation>
        </message>
        <message>
            <source>Receive mail fail</source>
            <translation>收信失败</translation>
        </message>
        <message>
            <source>Show Main Window</source>
            <translation>显示主窗口</translation>
        </message>
        <message>
            <source>That has achiveprocess doing ,are you sure quit? </source>
            <translation>正在进行邮件归档，确定要退出吗？</translation>
        </message>
        <message>
            <source>Unlock Password</source>
            <translation>解锁密码</translation>
        </message>
        <message>
            <source>You chose </source>
            <translation>您选择了 </translation>
        </message>
        <message>
            <source>account locked!</source>
            <translation>账户已锁定！</translation>
        </message>
        <message>
            <source>capacity have full, should clear data</source>
            <translation>邮箱容量已满，请清理数据</translation>
        </message>
        <message>
            <source>delete all labels</source>
            <translation>删除全部标签</translation>
        </message>
        <message>
            <source>install tips:</source>
            <translation>安装提示：</translation>
        </message>
        <message>
            <source>mails archive is stopped.</source>
            <translation>邮件归档已停止。</translation>
        </message>
        <message>
            <source>manage label</source>
            <translation>管理标签</translation>
        </message>
        <message>
            <source>new label</source>
            <translation>新建标签</translation>
        </message>
        <message>
            <source>offline send email</source>
            <translation>离线发送邮件</translation>
        </message>
        <message>
            <source>the new version had downloaded,if you install now?</source>
            <translation>新版本已下载，是否立即安装？</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>unknown error!</source>
            <translation>未知错误！</translation>
        </message>
    </context>
    <context>
        <name>MonthView</name>
        <message>
            <source>+%1 more</source>
            <translation>还有 %1 封</translation>
        </message>
    </context>
    <context>
        <name>NewAccountDlg</name>
        <message>
            <source>Account create success</source>
            <translation>账户创建成功</translation>
        </message>
        <message>
            <source>Check Fail!</source>
            <translation>检查失败！</translation>
        </message>
        <message>
            <source>Checking</source>
            <translation>正在检查</translation>
        </message>
        <message>
            <source>Mail Account:</source>
            <translation>邮件账户：</translation>
        </message>
        <message>
            <source>Mail Account::</source>
            <translation>邮件账户：</translation>
        </message>
        <message>
            <source>Member Mailbox:</source>
            <translation>成员邮箱：</translation>
        </message>
        <message>
            <source>New Account</source>
            <translation>新建账户</translation>
        </message>
        <message>
            <source>Nimbo account can not login in Lan</source>
            <translation>Nimbo 账户不能在局域网中登录</translation>
        </message>
        <message>
            <source>Personal Mailbox</source>
            <translation>个人邮箱</translation>
        </message>
        <message>
            <source>Please fill in an effective email account</source>
            <translation>请填写有效的邮件账户</translation>
        </message>
        <message>
            <source>Please write current setting</source>
            <translation>请填写正确的设置</translation>
        </message>
        <message>
            <source>Port number can not be 0!</source>
            <translation>端口号不能为 0！</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>端口：</translation>
        </message>
        <message>
            <source>Public Mailbox</source>
            <translation>公共邮箱</translation>
        </message>
        <message>
            <source>Public Mailbox::</source>
            <translation>公共邮箱：</translation>
        </message>
        <message>
            <source>RecipientServer:</source>
            <translation>收件服务器：</translation>
        </message>
        <message>
            <source>Return</source>
            <translation>返回</translation>
        </message>
        <message>
            <source>SendingServer:</source>
            <translation>发件服务器：</translation>
        </message>
        <message>
            <source>Server Type:</source>
            <translation>服务器类型：</translation>
        </message>
        <message>
            <source>Should write recipientServer!</source>
            <translation>请填写收件服务器！</translation>
        </message>
        <message>
            <source>Should write senderServer!</source>
            <translation>请填写发件服务器！</translation>
        </message>
        <message>
            <source>The account already exists!</source>
            <translation>账户已存在！</translation>
        </message>
        <message>
            <source>add new account</source>
            <translation>添加新账户</translation>
        </message>
        <message>
            <source>create</source>
            <translation>创建</translation>
        </message>
        <message>
            <source>finish</source>
            <translation>完成</translation>
        </message>
        <message>
            <source>manual setting</source>
            <translation>手动设置</translation>
        </message>
        <message>
            <source>password:</source>
            <translation>密码：</translation>
        </message>
        <message>
            <source>sender name:</source>
            <translation>发件人名称：</translation>
        </message>
    </context>
    <context>
        <name>NewMailTip</name>
        <message>
            <source>You received</source>
            <translation>您收到了</translation>
        </message>
        <message numerus="yes">
            <source>emails</source>
            <translation>
                <numerusform>封新邮件</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>NumberSelectionDialog</name>
        <message>
            <source>Collect All</source>
            <translation>全部收取</translation>
        </message>
        <message>
            <source>Collect Mail</source>
            <translation>收取邮件</translation>
        </message>
        <message>
            <source>Collect Recently</source>
            <translation>收取最近的</translation>
        </message>
        <message>
            <source>Do noe Collect</source>
            <translation>暂不收取</translation>
        </message>
        <message numerus="yes">
            <source>In %1,there are %2 mails not received.</source>
            <translation>
                <numerusform>%1中还有 %2 封邮件未收取。</numerusform>
            </translation>
        </message>
        <message>
            <source>mails</source>
            <translation>封邮件</translation>
        </message>
    </context>
    <context>
        <name>OlderMailFlow</name>
        <message>
            <source>Is being collected, please wait!</source>
            <translation>正在收取，请稍候！</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>OpenWith</name>
        <message>
            <source>"%1" could not be opened with %2.</source>
            <translation>无法用“%2”打开“%1”。</translation>
        </message>
        <message>
            <source>"%1" is a program or a script that could harm this computer, so it is not opened. Choose where to save it; open it later only when you trust its sender.</source>
            <translation>“%1”是可能危害这台电脑的程序或脚本，因此不会被打开。请选择保存位置；仅当您信任其发件人时再打开它。</translation>
        </message>
        <message>
            <source>Choose a program</source>
            <translation>选择程序</translation>
        </message>
        <message>
            <source>Choose a program to open it with?</source>
            <translation>要选择一个程序来打开它吗？</translation>
        </message>
        <message>
            <source>No program on this computer is set to open "%1".</source>
            <translation>本机没有设置用来打开“%1”的程序。</translation>
        </message>
        <message>
            <source>There is no program on this computer that can open "%1".</source>
            <translation>本机没有可以打开“%1”的程序。</translation>
        </message>
        <message>
            <source>The attachment could not be read from the mail.</source>
            <translation>无法从邮件中读取该附件。</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>OrlenMigrate</name>
        <message>
            <source>Being Migration From V2.2 %1/%2</source>
            <translation>正在从 V2.2 迁移邮件 %1/%2</translation>
        </message>
        <message>
            <source>Init Migration %1/%2</source>
            <translation>正在准备迁移 %1/%2</translation>
        </message>
        <message>
            <source>Total Migration %1</source>
            <translation>共需迁移 %1 封邮件</translation>
        </message>
    </context>
    <context>
        <name>PageNavigation</name>
        <message>
            <source>Address Book</source>
            <translation>通讯录</translation>
        </message>
        <message>
            <source>Calendar</source>
            <translation>日历</translation>
        </message>
        <message>
            <source>Mail</source>
            <translation>邮件</translation>
        </message>
    </context>
    <context>
        <name>QFileDialog</name>
        <message>
            <source>All files (*)</source>
            <translation>所有文件 (*)</translation>
        </message>
        <message>
            <source>Mail files (*.eml)</source>
            <translation>邮件文件 (*.eml)</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>;</source>
            <translation>；</translation>
        </message>
        <message>
            <source>&lt;</source>
            <translation>&lt;</translation>
        </message>
        <message>
            <source>&gt;</source>
            <translation>&gt;</translation>
        </message>
        <message>
            <source>Account Settings</source>
            <translation>账户设置</translation>
        </message>
        <message>
            <source>Archive Folder Export</source>
            <translation>导出归档文件夹</translation>
        </message>
        <message>
            <source>Archive Folder Import</source>
            <translation>导入归档文件夹</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Copy Mail</source>
            <translation>复制邮件</translation>
        </message>
        <message>
            <source>Del</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Down</source>
            <translation>下移</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>编辑</translation>
        </message>
        <message>
            <source>Move Mail</source>
            <translation>移动邮件</translation>
        </message>
        <message>
            <source>New</source>
            <translation>新建</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>新建文件夹</translation>
        </message>
        <message>
            <source>Rename Folder</source>
            <translation>重命名文件夹</translation>
        </message>
        <message>
            <source>Select Folder</source>
            <translation>选择文件夹</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>System Settings</source>
            <translation>系统设置</translation>
        </message>
        <message>
            <source>Up</source>
            <translation>上移</translation>
        </message>
    </context>
    <context>
        <name>RecipientBars</name>
        <message>
            <source>Addressee</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>BCC</source>
            <translation>密送</translation>
        </message>
        <message>
            <source>CC</source>
            <translation>抄送</translation>
        </message>
        <message>
            <source>Each recipient see only their E-mail address</source>
            <translation>每位收件人只能看到自己的邮件地址</translation>
        </message>
        <message>
            <source>Mass to single</source>
            <translation>群发单显</translation>
        </message>
    </context>
    <context>
        <name>ReloginDialog</name>
        <message>
            <source>Account:</source>
            <translation>账户：</translation>
        </message>
        <message>
            <source>No password is kept for this account. Enter its password to go on.</source>
            <translation>本账号没有保存密码，请输入密码后继续。</translation>
        </message>
        <message>
            <source>Password error</source>
            <translation>密码错误</translation>
        </message>
        <message>
            <source>Password:</source>
            <translation>密码：</translation>
        </message>
        <message>
            <source>The server refused the password. Enter the password again to go on.</source>
            <translation>服务器拒绝了密码。请重新输入密码以继续。</translation>
        </message>
    </context>
    <context>
        <name>RemotePicturesBar</name>
        <message>
            <source>Always for this sender</source>
            <translation>始终显示此发件人的图片</translation>
        </message>
        <message>
            <source>Remote pictures in this mail were blocked to protect your privacy.</source>
            <translation>为保护您的隐私，已阻止此邮件中的远程图片。</translation>
        </message>
        <message>
            <source>Show pictures</source>
            <translation>显示图片</translation>
        </message>
    </context>
    <context>
        <name>RichTextEdit</name>
        <message>
            <source>      &amp;IndentLeft</source>
            <translation>      减少缩进(&amp;I)</translation>
        </message>
        <message>
            <source>      &amp;IndentRight</source>
            <translation>      增加缩进(&amp;I)</translation>
        </message>
        <message>
            <source>      &amp;Left</source>
            <translation>      左对齐(&amp;L)</translation>
        </message>
        <message>
            <source>      &amp;None</source>
            <translation>      无(&amp;N)</translation>
        </message>
        <message>
            <source>      &amp;Right</source>
            <translation>      右对齐(&amp;R)</translation>
        </message>
        <message>
            <source>      C&amp;enter</source>
            <translation>      居中(&amp;E)</translation>
        </message>
        <message>
            <source>      CNDecimal</source>
            <translation>      一、二、三、</translation>
        </message>
        <message>
            <source>      CNDecimalBracket</source>
            <translation>      (一) (二) (三)</translation>
        </message>
        <message>
            <source>      Decimal</source>
            <translation>      1. 2. 3.</translation>
        </message>
        <message>
            <source>      DecimalRight</source>
            <translation>      1) 2) 3)</translation>
        </message>
        <message>
            <source>      LowerAlpha</source>
            <translation>      a. b. c.</translation>
        </message>
        <message>
            <source>      LowerRoman</source>
            <translation>      i. ii. iii.</translation>
        </message>
        <message>
            <source>      UpperAlpha</source>
            <translation>      A. B. C.</translation>
        </message>
        <message>
            <source>Bold</source>
            <translation>加粗</translation>
        </message>
        <message>
            <source>Image Files (*.png *.jpg *.bmp)</source>
            <translation>图片文件 (*.png *.jpg *.bmp)</translation>
        </message>
        <message>
            <source>Italic</source>
            <translation>斜体</translation>
        </message>
        <message>
            <source>Open Image</source>
            <translation>打开图片</translation>
        </message>
        <message>
            <source>StrikeOut</source>
            <translation>删除线</translation>
        </message>
        <message>
            <source>UnderLine</source>
            <translation>下划线</translation>
        </message>
        <message>
            <source>align</source>
            <translation>对齐</translation>
        </message>
        <message>
            <source>background_color</source>
            <translation>背景色</translation>
        </message>
        <message>
            <source>bullet_List</source>
            <translation>项目符号</translation>
        </message>
        <message>
            <source>font</source>
            <translation>字体</translation>
        </message>
        <message>
            <source>font_color</source>
            <translation>字体颜色</translation>
        </message>
        <message>
            <source>font_size</source>
            <translation>字号</translation>
        </message>
        <message>
            <source>formatMatch</source>
            <translation>格式刷</translation>
        </message>
        <message>
            <source>insertAnchor</source>
            <translation>插入链接</translation>
        </message>
        <message>
            <source>insertImage</source>
            <translation>插入图片</translation>
        </message>
        <message>
            <source>insertTable</source>
            <translation>插入表格</translation>
        </message>
        <message>
            <source>numberBulletList</source>
            <translation>编号</translation>
        </message>
        <message>
            <source>redo</source>
            <translation>恢复</translation>
        </message>
        <message>
            <source>undo</source>
            <translation>撤销</translation>
        </message>
    </context>
    <context>
        <name>SearchComboBoxItemWget</name>
        <message>
            <source>date</source>
            <translation>日期</translation>
        </message>
        <message>
            <source>time</source>
            <translation>时间</translation>
        </message>
    </context>
    <context>
        <name>SearchEdit</name>
        <message>
            <source>Clear</source>
            <translation>清除</translation>
        </message>
    </context>
    <context>
        <name>SearchEditItemWget</name>
        <message>
            <source>atta</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>email body</source>
            <translation>邮件正文</translation>
        </message>
        <message>
            <source>receive</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>search body</source>
            <translation>正文</translation>
        </message>
        <message>
            <source>search theme</source>
            <translation>主题</translation>
        </message>
        <message>
            <source>send</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>theme</source>
            <translation>主题</translation>
        </message>
    </context>
    <context>
        <name>SearchconditionWget</name>
        <message>
            <source>attr</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>content</source>
            <translation>内容</translation>
        </message>
        <message>
            <source>date</source>
            <translation>日期</translation>
        </message>
        <message>
            <source>recive person</source>
            <translation>收件人</translation>
        </message>
        <message>
            <source>send person</source>
            <translation>发件人</translation>
        </message>
        <message>
            <source>theme</source>
            <translation>主题</translation>
        </message>
    </context>
    <context>
        <name>SelArchiveTimeDlg</name>
        <message>
            <source>File Mail</source>
            <translation>归档邮件</translation>
        </message>
        <message>
            <source>all</source>
            <translation>全部</translation>
        </message>
        <message>
            <source>del mail from server</source>
            <translation>从服务器删除邮件</translation>
        </message>
        <message>
            <source>file mail</source>
            <translation>归档邮件</translation>
        </message>
        <message>
            <source>one year ago</source>
            <translation>一年前</translation>
        </message>
        <message>
            <source>six months ago</source>
            <translation>六个月前</translation>
        </message>
        <message>
            <source>three months ago</source>
            <translation>三个月前</translation>
        </message>
        <message>
            <source>time range:</source>
            <translation>时间范围：</translation>
        </message>
        <message>
            <source>tips: you will not saw these mails on web or phone if you delete mails from server</source>
            <translation>提示：如果从服务器删除邮件，您将无法在网页或手机上看到这些邮件</translation>
        </message>
        <message>
            <source>two year ago</source>
            <translation>两年前</translation>
        </message>
    </context>
    <context>
        <name>SeniorSearchWget</name>
        <message>
            <source>search condition</source>
            <translation>搜索条件</translation>
        </message>
    </context>
    <context>
        <name>StoreRefusal</name>
        <message>
            <source>the mail store in %1 is damaged or cannot be written</source>
            <translation>%1 中的邮件存储已损坏或无法写入</translation>
        </message>
        <message>
            <source>the disk that holds the mail store (%1) is full</source>
            <translation>存放邮件存储的磁盘（%1）已满</translation>
        </message>
        <message>
            <source>the disk that holds the mail store (%1) is full (%2 free, about %3 needed)</source>
            <translation>存放邮件存储的磁盘（%1）已满（剩余 %2，约需 %3）</translation>
        </message>
        <message>
            <source>New mail for %1 cannot be stored: %2.</source>
            <translation>无法保存 %1 的新邮件：%2。</translation>
        </message>
        <message>
            <source>Free some space on that disk: the mail stays on the server and arrives at the next receive.</source>
            <translation>请在该磁盘上释放一些空间：邮件会保留在服务器上，并在下次收信时到达。</translation>
        </message>
        <message>
            <source>The mail stays on the server until the store takes mail again; if it keeps refusing, restore the data folder from a backup. This warning comes again at the next start while the store refuses.</source>
            <translation>在邮件存储能够再次保存邮件之前，邮件会保留在服务器上；如果一直无法保存，请从备份恢复数据文件夹。只要存储仍然无法保存，下次启动时会再次显示此警告。</translation>
        </message>
        <message>
            <source>New mail cannot be stored</source>
            <translation>无法保存新邮件</translation>
        </message>
        <message>
            <source>the mail store did not take it, because %1</source>
            <translation>邮件存储未能保存它，因为%1</translation>
        </message>
        <message>
            <source>The mail store cannot be opened: %1.</source>
            <translation>无法打开邮件存储：%1。</translation>
        </message>
        <message>
            <source>Free some space on that disk (empty the trash, move or delete large files), then start the program again. Nothing in the mail store was changed: once there is space, it opens as it was.</source>
            <translation>请在该磁盘上腾出一些空间（清空回收站，移走或删除大文件），然后重新启动程序。邮件存储中没有任何改动：有了空间后，它会照原样打开。</translation>
        </message>
    </context>
    <context>
        <name>SysSettingDialog</name>
        <message>
            <source>Advanced</source>
            <translation>高级</translation>
        </message>
        <message>
            <source>Advanced:</source>
            <translation>高级：</translation>
        </message>
        <message>
            <source>Automatic reply reference the original message</source>
            <translation>回复时自动引用原邮件</translation>
        </message>
        <message>
            <source>Change Lock Pwd</source>
            <translation>修改锁定密码</translation>
        </message>
        <message>
            <source>Close the main window:</source>
            <translation>关闭主窗口时：</translation>
        </message>
        <message>
            <source>Convention</source>
            <translation>常规</translation>
        </message>
        <message>
            <source>Convention:</source>
            <translation>常规：</translation>
        </message>
        <message>
            <source>Corvel Email Notifier:</source>
            <translation>新邮件提醒：</translation>
        </message>
        <message>
            <source>Every</source>
            <translation>每</translation>
        </message>
        <message>
            <source>Font:</source>
            <translation>字体：</translation>
        </message>
        <message>
            <source>Lock code has been removed</source>
            <translation>锁定密码已解除</translation>
        </message>
        <message>
            <source>MinimzieToTray:</source>
            <translation>最小化到托盘：</translation>
        </message>
        <message>
            <source>One word per line</source>
            <translation>每行一个词</translation>
        </message>
        <message>
            <source>Play Sound</source>
            <translation>播放声音</translation>
        </message>
        <message>
            <source>Popup window to remind</source>
            <translation>弹窗提醒</translation>
        </message>
        <message>
            <source>PowerBoot</source>
            <translation>开机启动</translation>
        </message>
        <message>
            <source>Program Settings:</source>
            <translation>程序设置：</translation>
        </message>
        <message>
            <source>Reply/forward prefix:</source>
            <translation>回复/转发前缀：</translation>
        </message>
        <message>
            <source>Reply/forward:</source>
            <translation>回复/转发：</translation>
        </message>
        <message>
            <source>Restore Defaults</source>
            <translation>恢复默认</translation>
        </message>
        <message>
            <source>Save:</source>
            <translation>保存：</translation>
        </message>
        <message>
            <source>Sensitive words:</source>
            <translation>敏感词：</translation>
        </message>
        <message>
            <source>Set to the default email client</source>
            <translation>设为默认邮件客户端</translation>
        </message>
        <message>
            <source>Signature</source>
            <translation>签名</translation>
        </message>
        <message>
            <source>Signature:</source>
            <translation>签名：</translation>
        </message>
        <message>
            <source>Start the password lock to lock in the client</source>
            <translation>启用密码锁来锁定客户端</translation>
        </message>
        <message>
            <source>System Settings</source>
            <translation>系统设置</translation>
        </message>
        <message>
            <source>The default mail program could not be set.</source>
            <translation>无法设置默认邮件程序。</translation>
        </message>
        <message>
            <source>The start with the session could not be changed.</source>
            <translation>无法更改开机启动设置。</translation>
        </message>
        <message>
            <source>To enable the signature</source>
            <translation>启用签名</translation>
        </message>
        <message>
            <source>Write</source>
            <translation>写信</translation>
        </message>
        <message>
            <source>Write:</source>
            <translation>写信：</translation>
        </message>
        <message>
            <source>Writing style:</source>
            <translation>写信格式：</translation>
        </message>
        <message>
            <source>exit program:</source>
            <translation>退出程序：</translation>
        </message>
        <message>
            <source>minutes automatically save draft</source>
            <translation>分钟自动保存草稿</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>TitleBar</name>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Folder</source>
            <translation>邮件夹</translation>
        </message>
        <message>
            <source>Maximize</source>
            <translation>最大化</translation>
        </message>
        <message>
            <source>Menu</source>
            <translation>菜单</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>最小化</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>还原</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>开始</translation>
        </message>
        <message>
            <source>View</source>
            <translation>查看</translation>
        </message>
    </context>
    <context>
        <name>ToolBar</name>
        <message>
            <source>Accommodation Distribution</source>
            <translation>分拣</translation>
        </message>
        <message>
            <source>Account Settings</source>
            <translation>账户设置</translation>
        </message>
        <message>
            <source>Attachments</source>
            <translation>附件</translation>
        </message>
        <message>
            <source>Completely Delete</source>
            <translation>彻底删除</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>复制</translation>
        </message>
        <message>
            <source>Create Distribution Rule</source>
            <translation>创建分拣规则</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>File Mail</source>
            <translation>归档邮件</translation>
        </message>
        <message>
            <source>Forward</source>
            <translation>转发</translation>
        </message>
        <message>
            <source>Label</source>
            <translation>标签</translation>
        </message>
        <message>
            <source>Left Right</source>
            <translation>左右布局</translation>
        </message>
        <message>
            <source>List Above the Reader</source>
            <translation>列表在阅读窗格上方</translation>
        </message>
        <message>
            <source>List Beside the Reader</source>
            <translation>列表在阅读窗格旁</translation>
        </message>
        <message>
            <source>Manager Rule</source>
            <translation>管理规则</translation>
        </message>
        <message>
            <source>Move</source>
            <translation>移动</translation>
        </message>
        <message>
            <source>New folder</source>
            <translation>新建邮件夹</translation>
        </message>
        <message>
            <source>Readed/Unreaded</source>
            <translation>已读/未读</translation>
        </message>
        <message>
            <source>Reading Pane</source>
            <translation>阅读窗格</translation>
        </message>
        <message>
            <source>Receive Mail</source>
            <translation>收邮件</translation>
        </message>
        <message>
            <source>Receive for all accounts</source>
            <translation>所有账户收信</translation>
        </message>
        <message>
            <source>Reply</source>
            <translation>回复</translation>
        </message>
        <message>
            <source>Reply All</source>
            <translation>回复全部</translation>
        </message>
        <message>
            <source>Reply All(With attachment)</source>
            <translation>回复全部（带附件）</translation>
        </message>
        <message>
            <source>Reply(With attachment)</source>
            <translation>回复（带附件）</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>垃圾邮件</translation>
        </message>
        <message>
            <source>System Settings</source>
            <translation>系统设置</translation>
        </message>
        <message>
            <source>Target Star</source>
            <translation>标记星标</translation>
        </message>
        <message>
            <source>The attachments of all mail</source>
            <translation>所有邮件的附件</translation>
        </message>
        <message>
            <source>View</source>
            <translation>查看</translation>
        </message>
        <message>
            <source>Write Mail</source>
            <translation>写邮件</translation>
        </message>
        <message>
            <source>about</source>
            <translation>关于</translation>
        </message>
        <message>
            <source>add account</source>
            <translation>添加账号</translation>
        </message>
        <message>
            <source>all mark readed</source>
            <translation>全部标为已读</translation>
        </message>
        <message>
            <source>backup emails to local</source>
            <translation>备份邮件到本地</translation>
        </message>
        <message>
            <source>check update</source>
            <translation>检查更新</translation>
        </message>
        <message>
            <source>delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>export mail</source>
            <translation>导出邮件</translation>
        </message>
        <message>
            <source>export udisk</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>import mail</source>
            <translation>导入邮件</translation>
        </message>
        <message>
            <source>install the program and mail onto a removable drive</source>
            <translation>将程序和邮件安装到移动存储设备</translation>
        </message>
        <message>
            <source>install udisk</source>
            <translation>安装到U盘</translation>
        </message>
        <message>
            <source>new window open</source>
            <translation>在新窗口中打开</translation>
        </message>
        <message>
            <source>now havn't Nimbo mail account</source>
            <translation>当前没有可安装到U盘的邮箱账号</translation>
        </message>
        <message>
            <source>only install udisk</source>
            <translation>仅安装程序到U盘</translation>
        </message>
        <message>
            <source>only list</source>
            <translation>仅显示列表</translation>
        </message>
        <message>
            <source>rename</source>
            <translation>重命名</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>up down layout</source>
            <translation>上下布局</translation>
        </message>
    </context>
    <context>
        <name>TransportMessages</name>
        <message>
            <source>Sending mail from %1 failed: the server %2 refused the mail or one of its recipients for good.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 永久拒绝了该邮件或其某个收件人。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 from the server %2 failed: the mail store did not take it (a full disk or a damaged store).</source>
            <translation>从服务器 %2 收取 %1 的邮件失败：邮件存储未能保存它（磁盘已满或存储已损坏）。</translation>
        </message>
        <message numerus="yes">
            <source>Not received: the folder(s) %1. The other folders received their mail.</source>
            <translation>
                <numerusform>未能收取的文件夹：%1。其他文件夹的邮件已收取。</numerusform>
            </translation>
        </message>
        <message>
            <source>The mail is kept in Drafts and is sent again at the next start or when the network comes back.</source>
            <translation>邮件保存在草稿箱中，将在下次启动或网络恢复时重新发送。</translation>
        </message>
        <message>
            <source>The mail is kept in Drafts and is not sent again by itself: correct it there and send it again.</source>
            <translation>邮件保存在草稿箱中，不会自动重新发送：请在草稿箱中修改后重新发送。</translation>
        </message>
        <message>
            <source>The mail "%2" from %1 was sent. It stays in Drafts, as the account's Sent folder is not known here: do not send it again.</source>
            <translation>来自 %1 的邮件“%2”已发送。由于此处找不到该账户的已发送文件夹，它仍保留在草稿箱中：请勿再次发送。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: a folder or message is missing on the server %2.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 上缺少某个文件夹或邮件。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: no receiving server is set. Enter it in the account settings.</source>
            <translation>收取 %1 的邮件失败：未设置收信服务器。请在账户设置中填写。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: no secure connection to the server %2 could be made.</source>
            <translation>收取 %1 的邮件失败：无法与服务器 %2 建立安全连接。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the certificate of the server %2 is not trusted.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 的证书不受信任。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the connection to the server %2 was lost.</source>
            <translation>收取 %1 的邮件失败：与服务器 %2 的连接已断开。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 could not be reached.</source>
            <translation>收取 %1 的邮件失败：无法连接服务器 %2。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 did not answer in time.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 未及时响应。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 answered without all of a folder's messages. Nothing was removed; the folder is read again at the next receive.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 的应答缺少文件夹中的部分邮件。没有删除任何邮件；下次收信时会重新读取该文件夹。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 answered without all of a folder's messages.</source>
            <translation>无法检查帐户 %1：服务器 %2 的应答缺少文件夹中的部分邮件。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 gave an answer that could not be understood.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 的应答无法识别。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 refused a request.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 拒绝了请求。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 refused the user name or password.</source>
            <translation>收取 %1 的邮件失败：服务器 %2 拒绝了用户名或密码。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server name %2 is not known. Check it in the account settings.</source>
            <translation>收取 %1 的邮件失败：找不到服务器名 %2。请在账户设置中检查。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 from the server %2 failed.</source>
            <translation>从服务器 %2 收取 %1 的邮件失败。</translation>
        </message>
        <message>
            <source>Receiving mail for %1 from the server %2 failed: the account's settings cannot be used as they are.</source>
            <translation>从服务器 %2 收取 %1 的邮件失败：账户设置无法按原样使用。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: no secure connection to the server %2 could be made.</source>
            <translation>从 %1 发送邮件失败：无法与服务器 %2 建立安全连接。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: no sending server is set. Enter it in the account settings.</source>
            <translation>从 %1 发送邮件失败：未设置发信服务器。请在账户设置中填写。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the certificate of the server %2 is not trusted.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 的证书不受信任。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the connection to the server %2 was lost.</source>
            <translation>从 %1 发送邮件失败：与服务器 %2 的连接已断开。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 could not be reached.</source>
            <translation>从 %1 发送邮件失败：无法连接服务器 %2。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 did not answer in time.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 未及时响应。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 does not know a folder it needs.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 上缺少所需的文件夹。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 gave an answer that could not be understood.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 的应答无法识别。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 refused the mail or one of its recipients.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 拒绝了该邮件或其某个收件人。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 refused the user name or password.</source>
            <translation>从 %1 发送邮件失败：服务器 %2 拒绝了用户名或密码。</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server name %2 is not known. Check it in the account settings.</source>
            <translation>从 %1 发送邮件失败：找不到服务器名 %2。请在账户设置中检查。</translation>
        </message>
        <message>
            <source>Sending mail from %1 through the server %2 failed.</source>
            <translation>通过服务器 %2 从 %1 发送邮件失败。</translation>
        </message>
        <message>
            <source>Sending mail from %1 through the server %2 failed: a recipient or the sender address is not valid.</source>
            <translation>通过服务器 %2 从 %1 发送邮件失败：某个收件人或发件人地址无效。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked with the server %2.</source>
            <translation>无法通过服务器 %2 验证账户 %1。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked with the server %2: its settings cannot be used as they are.</source>
            <translation>无法通过服务器 %2 验证账户 %1：账户设置无法按原样使用。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: a folder is missing on the server %2.</source>
            <translation>无法验证账户 %1：服务器 %2 上缺少某个文件夹。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: no secure connection to the server %2 could be made.</source>
            <translation>无法验证账户 %1：无法与服务器 %2 建立安全连接。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the certificate of the server %2 is not trusted.</source>
            <translation>无法验证账户 %1：服务器 %2 的证书不受信任。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the connection to the server %2 was lost.</source>
            <translation>无法验证账户 %1：与服务器 %2 的连接已断开。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the receiving and the sending server must both be given.</source>
            <translation>无法验证账户 %1：必须同时填写收件服务器和发件服务器。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 could not be reached.</source>
            <translation>无法验证账户 %1：无法连接服务器 %2。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 did not answer in time.</source>
            <translation>无法验证账户 %1：服务器 %2 未及时响应。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 gave an answer that could not be understood.</source>
            <translation>无法验证账户 %1：服务器 %2 的应答无法识别。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 refused a request.</source>
            <translation>无法验证账户 %1：服务器 %2 拒绝了请求。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 refused the user name or password.</source>
            <translation>无法验证账户 %1：服务器 %2 拒绝了用户名或密码。</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server name %2 is not known.</source>
            <translation>无法验证账户 %1：找不到服务器名 %2。</translation>
        </message>
        <message>
            <source>The check of the account %1 with the server %2 was stopped.</source>
            <translation>已停止通过服务器 %2 验证账户 %1。</translation>
        </message>
        <message>
            <source>The mail from %1 did not reach every recipient:
%2</source>
            <translation>%1 发出的邮件未送达所有收件人：
%2</translation>
        </message>
    </context>
    <context>
        <name>UDiskAutoLoginDialog</name>
        <message>
            <source>login</source>
            <translation>登录</translation>
        </message>
        <message>
            <source>release this computer</source>
            <translation>解除本机绑定</translation>
        </message>
    </context>
    <context>
        <name>UDiskCapacityDialog</name>
        <message>
            <source>capacity shortage</source>
            <translation>（容量不足）</translation>
        </message>
        <message>
            <source>count cloud data</source>
            <translation>正在统计云端数据...</translation>
        </message>
        <message>
            <source>count wrong</source>
            <translation>统计失败</translation>
        </message>
        <message>
            <source>free sizee</source>
            <translation>剩余空间：</translation>
        </message>
        <message>
            <source>inline sync</source>
            <translation>在线同步</translation>
        </message>
        <message>
            <source>sync data num:%1</source>
            <translation>同步邮件数：%1</translation>
        </message>
        <message>
            <source>sync now</source>
            <translation>立即同步</translation>
        </message>
        <message>
            <source>total size</source>
            <translation>所需空间：</translation>
        </message>
    </context>
    <context>
        <name>UDiskDloadCopyFile</name>
        <message>
            <source>2.install udisk</source>
            <translation>2.安装到U盘</translation>
        </message>
        <message>
            <source>NimboRAdud</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>RozavUDido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>Rozavudido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>确定要退出安装吗？</translation>
        </message>
        <message>
            <source>kept copy with mail %1 %2</source>
            <translation>U盘上较早的一份副本中有 %1 封本机没有的邮件。它没有被删除，而是以文件夹 %2 保留在U盘上。</translation>
        </message>
        <message>
            <source>backup or override udisk failed.</source>
            <translation>备份或覆盖U盘数据失败。</translation>
        </message>
        <message>
            <source>cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>close and open</source>
            <translation>关闭并打开</translation>
        </message>
        <message>
            <source>copy finished</source>
            <translation>拷贝完成</translation>
        </message>
        <message>
            <source>copying</source>
            <translation>正在拷贝</translation>
        </message>
        <message>
            <source>current status:</source>
            <translation>当前状态：</translation>
        </message>
        <message>
            <source>current status:install failed(not enough free space on the udisk)</source>
            <translation>当前状态：安装失败（U盘剩余空间不足）</translation>
        </message>
        <message>
            <source>current status:install failed(udisk full)</source>
            <translation>当前状态：安装失败（U盘已满）</translation>
        </message>
        <message>
            <source>current status:install failed(udisk removed)</source>
            <translation>当前状态：安装失败（U盘已拔出）</translation>
        </message>
        <message>
            <source>current status:install failed(not every mail could be copied whole; the udisk was left as it was)</source>
            <translation>当前状态：安装失败（有邮件未能完整复制，U盘保持原样）</translation>
        </message>
        <message>
            <source>current status:install success</source>
            <translation>当前状态：安装成功</translation>
        </message>
        <message>
            <source>download finished</source>
            <translation>下载完成</translation>
        </message>
        <message>
            <source>downloading</source>
            <translation>正在下载</translation>
        </message>
        <message>
            <source>finish</source>
            <translation>完成</translation>
        </message>
        <message>
            <source>install failed</source>
            <translation>安装失败</translation>
        </message>
        <message>
            <source>install udisk</source>
            <translation>安装到U盘</translation>
        </message>
        <message>
            <source>jump</source>
            <translation>跳过</translation>
        </message>
        <message numerus="yes">
            <source>jump %1 feng download</source>
            <translation>
                <numerusform>跳过%1封邮件的下载</numerusform>
            </translation>
        </message>
        <message>
            <source>return</source>
            <translation>返回</translation>
        </message>
        <message>
            <source>the drive could not be bound to the account</source>
            <translation>无法将U盘绑定到账号</translation>
        </message>
    </context>
    <context>
        <name>UDiskDownloadWget</name>
        <message>
            <source>Rozavudido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>download mail content</source>
            <translation>下载邮件内容</translation>
        </message>
        <message>
            <source>download speed</source>
            <translation>下载速度</translation>
        </message>
        <message>
            <source>download speed </source>
            <translation>下载速度 </translation>
        </message>
    </context>
    <context>
        <name>UDiskInstallWget</name>
        <message>
            <source>RozavUDido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>Rozavudido user deal</source>
            <translation>随身邮用户协议</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>确定要退出安装吗？</translation>
        </message>
        <message>
            <source>cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>have read and agreen</source>
            <translation>我已阅读并同意</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>下一步</translation>
        </message>
    </context>
    <context>
        <name>UDiskLoginDialog</name>
        <message>
            <source>Rozavudido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>forget password</source>
            <translation>忘记密码</translation>
        </message>
        <message>
            <source>login</source>
            <translation>登录</translation>
        </message>
        <message>
            <source>login failed</source>
            <translation>登录失败</translation>
        </message>
        <message>
            <source>passwd not empty</source>
            <translation>密码不能为空</translation>
        </message>
        <message>
            <source>password is wrong</source>
            <translation>密码错误</translation>
        </message>
        <message>
            <source>remeber password</source>
            <translation>记住密码</translation>
        </message>
    </context>
    <context>
        <name>UDiskPasswdWrongDialog</name>
        <message>
            <source>dear user, you mail %1 password is wrong</source>
            <translation>尊敬的用户，您的邮箱%1密码错误</translation>
        </message>
        <message>
            <source>not modify password</source>
            <translation>未修改密码？</translation>
        </message>
        <message>
            <source>search password</source>
            <translation>找回密码</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>UDiskSelectListDelegate</name>
        <message numerus="yes">
            <source>       (%1feng)</source>
            <translation>
                <numerusform>       (%1封)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>UDiskSelectListModel</name>
        <message>
            <source>/total capacity%1</source>
            <translation>/总容量%1</translation>
        </message>
        <message>
            <source>free capacity%1</source>
            <translation>  剩余容量%1</translation>
        </message>
    </context>
    <context>
        <name>UDiskSelectUserList</name>
        <message>
            <source>RozavUDido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>Rozavudido</source>
            <translation>随身邮</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>确定要退出安装吗？</translation>
        </message>
        <message>
            <source>date range</source>
            <translation>时间范围</translation>
        </message>
        <message>
            <source>disable to install</source>
            <translation>所选账号在该时间范围内无邮件</translation>
        </message>
        <message>
            <source>last step</source>
            <translation>上一步</translation>
        </message>
        <message>
            <source>mail account:</source>
            <translation>邮箱账号：</translation>
        </message>
        <message>
            <source>near one day</source>
            <translation>最近一天</translation>
        </message>
        <message>
            <source>near seven day</source>
            <translation>最近七天</translation>
        </message>
        <message>
            <source>near thirting day</source>
            <translation>最近三十天</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>下一步</translation>
        </message>
        <message>
            <source>please select account</source>
            <translation>请选择账号</translation>
        </message>
    </context>
    <context>
        <name>UDiskSendAllDialog</name>
        <message>
            <source>No Remind</source>
            <translation>不再提醒</translation>
        </message>
        <message numerus="yes">
            <source>send %1 all mail</source>
            <translation>
                <numerusform>有%1封邮件在离线时发送失败，是否全部发送？</numerusform>
            </translation>
        </message>
        <message>
            <source>send all</source>
            <translation>全部发送</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>UDiskWizard</name>
        <message>
            <source>current off line</source>
            <translation>当前处于离线状态</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
    </context>
    <context>
        <name>UdishTitleBar</name>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>最小化</translation>
        </message>
    </context>
    <context>
        <name>UdiskToolBar</name>
        <message>
            <source>close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>install udisk</source>
            <translation>3.安装到U盘</translation>
        </message>
        <message>
            <source>select account</source>
            <translation>2.选择账号</translation>
        </message>
        <message>
            <source>select udisk</source>
            <translation>1.选择U盘</translation>
        </message>
    </context>
    <context>
        <name>UpdateCapacity</name>
        <message>
            <source>A new version of the program is ready.</source>
            <translation>程序的新版本已准备好。</translation>
        </message>
        <message>
            <source>new version</source>
            <translation>新版本</translation>
        </message>
        <message>
            <source>update later</source>
            <translation>稍后更新</translation>
        </message>
        <message>
            <source>update mail</source>
            <translation>更新</translation>
        </message>
        <message>
            <source>update now</source>
            <translation>立即更新</translation>
        </message>
    </context>
    <context>
        <name>UpdateTipsDlg</name>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>detection update</source>
            <translation>检测更新</translation>
        </message>
        <message>
            <source>ten mins later</source>
            <translation>十分钟后</translation>
        </message>
        <message>
            <source>the newest verion %1</source>
            <translation>最新版本 %1</translation>
        </message>
        <message>
            <source>update at %1 later</source>
            <translation>%1 秒后更新</translation>
        </message>
        <message>
            <source>update now</source>
            <translation>立即更新</translation>
        </message>
        <message>
            <source>your client had new version,recommend update!</source>
            <translation>您的客户端有新版本，建议更新！</translation>
        </message>
        <message>
            <source>your client had some problems,will be affect the normal usage ,recommend update!</source>
            <translation>您的客户端存在问题，将影响正常使用，建议更新！</translation>
        </message>
        <message>
            <source>your client will be update,please wait!</source>
            <translation>您的客户端即将更新，请稍候！</translation>
        </message>
    </context>
    <context>
        <name>UserSetDlg</name>
        <message>
            <source>Add</source>
            <translation>添加</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>应用</translation>
        </message>
        <message>
            <source>Auto Receive History Mails</source>
            <translation>自动收取历史邮件</translation>
        </message>
        <message>
            <source>Auto Save to Sender Folder</source>
            <translation>自动保存到已发送</translation>
        </message>
        <message>
            <source>BaseSet</source>
            <translation>基本设置</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Check Fail!</source>
            <translation>检查失败！</translation>
        </message>
        <message>
            <source>Checking</source>
            <translation>正在检查</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>删除</translation>
        </message>
        <message>
            <source>Delete Account</source>
            <translation>删除账户</translation>
        </message>
        <message>
            <source>Do you want to delete </source>
            <translation>确定要删除 </translation>
        </message>
        <message>
            <source>Do you want to delete account "%1" ?</source>
            <translation>确定要删除账户“%1”吗？</translation>
        </message>
        <message>
            <source>Down</source>
            <translation>下移</translation>
        </message>
        <message>
            <source>Email is always request read receipt</source>
            <translation>发信时总是请求阅读回执</translation>
        </message>
        <message>
            <source>Every</source>
            <translation>每</translation>
        </message>
        <message>
            <source>Local mail in your account will be permanently deleted (messages on the server will not be affected).</source>
            <translation>该账户的本地邮件将被永久删除（服务器上的邮件不受影响）。</translation>
        </message>
        <message>
            <source>Mail Account:</source>
            <translation>邮件账户：</translation>
        </message>
        <message>
            <source>Member Mailbox:</source>
            <translation>成员邮箱：</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Port number can not be 0!</source>
            <translation>端口号不能为 0！</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>端口：</translation>
        </message>
        <message>
            <source>Public Mailbox:</source>
            <translation>公共邮箱：</translation>
        </message>
        <message>
            <source>Recipient Server</source>
            <translation>收件服务器</translation>
        </message>
        <message>
            <source>Sender Server</source>
            <translation>发件服务器</translation>
        </message>
        <message>
            <source>Server Type:</source>
            <translation>服务器类型：</translation>
        </message>
        <message>
            <source>ServerSet</source>
            <translation>服务器设置</translation>
        </message>
        <message>
            <source>Should write Port!</source>
            <translation>请填写端口！</translation>
        </message>
        <message>
            <source>Should write recipientServer!</source>
            <translation>请填写收件服务器！</translation>
        </message>
        <message>
            <source>Should write senderServer!</source>
            <translation>请填写发件服务器！</translation>
        </message>
        <message>
            <source>The account could not be stored.</source>
            <translation>账户无法保存。</translation>
        </message>
        <message>
            <source>Up</source>
            <translation>上移</translation>
        </message>
        <message>
            <source>account set</source>
            <translation>账户设置</translation>
        </message>
        <message>
            <source>add new account</source>
            <translation>添加新账户</translation>
        </message>
        <message>
            <source>display name:</source>
            <translation>显示名称：</translation>
        </message>
        <message>
            <source>mail account:</source>
            <translation>邮件账户：</translation>
        </message>
        <message>
            <source>minutes Regular mail</source>
            <translation>分钟定时收信</translation>
        </message>
        <message>
            <source>password:</source>
            <translation>密码：</translation>
        </message>
        <message>
            <source>sender name:</source>
            <translation>发件人名称：</translation>
        </message>
    </context>
    <context>
        <name>WContactInfoDialog</name>
        <message>
            <source>Add to Address Book</source>
            <translation>添加到通讯录</translation>
        </message>
        <message>
            <source>Contact</source>
            <translation>联系人</translation>
        </message>
        <message>
            <source>Edit Contact</source>
            <translation>编辑联系人</translation>
        </message>
        <message>
            <source>In your address book</source>
            <translation>已在您的通讯录中</translation>
        </message>
        <message>
            <source>In your address book, groups: %1</source>
            <translation>已在您的通讯录中，分组：%1</translation>
        </message>
        <message>
            <source>Not in your address book</source>
            <translation>不在您的通讯录中</translation>
        </message>
        <message>
            <source>Write Mail</source>
            <translation>写邮件</translation>
        </message>
    </context>
    <context>
        <name>WSelectContactDialog</name>
        <message>
            <source>%1 (group of %2)</source>
            <translation>%1（%2 人的分组）</translation>
        </message>
        <message>
            <source>Add -&gt;</source>
            <translation>添加 -&gt;</translation>
        </message>
        <message>
            <source>Bcc -&gt;</source>
            <translation>密送 -&gt;</translation>
        </message>
        <message>
            <source>Cc -&gt;</source>
            <translation>抄送 -&gt;</translation>
        </message>
        <message>
            <source>Remove</source>
            <translation>移除</translation>
        </message>
        <message>
            <source>Search contacts</source>
            <translation>搜索联系人</translation>
        </message>
        <message>
            <source>Select contacts</source>
            <translation>选择联系人</translation>
        </message>
        <message>
            <source>To -&gt;</source>
            <translation>收件人 -&gt;</translation>
        </message>
    </context>
    <context>
        <name>Work</name>
        <message numerus="yes">
            <source>&lt;html&gt;&lt;span&gt;fail&lt;/span&gt;&lt;font color='#ff0000'&gt;%1&lt;/font&gt;&lt;span&gt;mails&lt;/span&gt;&lt;/html&gt;</source>
            <translation>
                <numerusform>&lt;html&gt;&lt;span&gt;失败 &lt;/span&gt;&lt;font color='#ff0000'&gt;%1&lt;/font&gt;&lt;span&gt; 封邮件&lt;/span&gt;&lt;/html&gt;</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>Archiving finished: %n mail(s) archived.</source>
            <translation>
                <numerusform>归档完成：已归档 %n 封邮件。</numerusform>
            </translation>
        </message>
        <message>
            <source>FileMailing-%1</source>
            <translation>邮件归档 - %1</translation>
        </message>
        <message>
            <source>detail</source>
            <translation>详情</translation>
        </message>
        <message>
            <source>work status</source>
            <translation>任务状态</translation>
        </message>
    </context>
    <context>
        <name>WorkDelegate</name>
        <message>
            <source> failed)</source>
            <translation> 封失败)</translation>
        </message>
        <message numerus="yes">
            <source> mails)</source>
            <translation>
                <numerusform> 封邮件)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> mails, </source>
            <translation>
                <numerusform> 封邮件, </numerusform>
            </translation>
        </message>
        <message>
            <source>Archiving (</source>
            <translation>正在归档 (</translation>
        </message>
        <message>
            <source>Archiving paused (</source>
            <translation>归档已暂停 (</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>继续</translation>
        </message>
        <message>
            <source>Details</source>
            <translation>详情</translation>
        </message>
        <message>
            <source>Pause</source>
            <translation>暂停</translation>
        </message>
        <message>
            <source>Pausing (</source>
            <translation>正在暂停 (</translation>
        </message>
    </context>
    <context>
        <name>WorkModel</name>
        <message>
            <source>Account</source>
            <translation>账户</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>状态</translation>
        </message>
    </context>
    <context>
        <name>WorkTitleBar</name>
        <message>
            <source>Check the network again</source>
            <translation>重新检测网络</translation>
        </message>
        <message>
            <source>LAN</source>
            <translation>局域网</translation>
        </message>
        <message>
            <source>Mailbox capacity of server</source>
            <translation>服务器邮箱容量</translation>
        </message>
        <message>
            <source>Mailbox capacity: %1 / %2</source>
            <translation>邮箱容量：%1 / %2</translation>
        </message>
        <message>
            <source>NETWORK_CHECKING</source>
            <translation>正在检测网络...</translation>
        </message>
        <message>
            <source>WAN</source>
            <translation>互联网</translation>
        </message>
        <message>
            <source>network error</source>
            <translation>网络错误</translation>
        </message>
        <message>
            <source>network reseting</source>
            <translation>正在重置网络</translation>
        </message>
        <message>
            <source>work status</source>
            <translation>任务状态</translation>
        </message>
    </context>
    <context>
        <name>Zedo</name>
        <message>
            <source>Zedo</source>
            <translation>Zedo</translation>
        </message>
    </context>
    <context>
        <name>main</name>
        <message>
            <source>The mail store is damaged: part of it could not be read. Nothing was removed from it.</source>
            <translation>邮件存储已损坏：其中一部分无法读取。未从中删除任何内容。</translation>
        </message>
        <message numerus="yes">
            <source>%n mail(s) could be read and are shown.</source>
            <translation>
                <numerusform>已读取 %n 封邮件，并已显示。</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n message file(s) of mail that could not be read are kept as they are in "%1".</source>
            <translation>
                <numerusform>无法读取的邮件的 %n 个邮件文件原样保留在“%1”中。</numerusform>
            </translation>
        </message>
        <message>
            <source>Some folders could not be read.</source>
            <translation>部分文件夹无法读取。</translation>
        </message>
        <message numerus="yes">
            <source>%n message file(s) in "%1" belong to no mail of the mail store: the store is older than its files (it was put back from a backup, copied without its log file, or a power cut lost its last changes). The files are kept as they are; nothing was removed.</source>
            <translation>
                <numerusform>“%1”中有 %n 个邮件文件不属于邮件存储中的任何邮件：存储比这些文件旧（它是从备份放回的、复制时没有带上日志文件，或停电丢失了最后的更改）。这些文件原样保留，未删除任何内容。</numerusform>
            </translation>
        </message>
        <message>
            <source>What you can do: keep the data folder "%1" as it is. If you have a newer backup of it, quit the program and put that backup back. You can also copy these files elsewhere and import them as mail files.</source>
            <translation>您可以：原样保留数据文件夹“%1”。如果有它较新的备份，请退出程序并放回该备份。也可以把这些文件复制到别处，再作为邮件文件导入。</translation>
        </message>
        <message>
            <source>This message comes again at each start while these files have no mail in the store.</source>
            <translation>只要这些文件在存储中没有对应的邮件，每次启动时都会再次显示此消息。</translation>
        </message>
        <message>
            <source>Some accounts could not be read and are not shown. Do not add them again: their mail would be received a second time.</source>
            <translation>部分账户无法读取，未显示。请不要再次添加它们：否则其邮件会被再次收取。</translation>
        </message>
        <message>
            <source>Some labels could not be read and are not shown; they stay in the store.</source>
            <translation>部分标签无法读取，未显示；它们仍保留在存储中。</translation>
        </message>
        <message>
            <source>What you can do: keep the data folder "%1" as it is (copy it elsewhere before anything else). If you have a backup of it, quit the program and put the backup back; message files newer than the backup are kept and named at the next start.</source>
            <translation>您可以：原样保留数据文件夹“%1”（先把它复制到别处）。如果有它的备份，请退出程序并放回备份；比备份新的邮件文件会被保留，并在下次启动时列出。</translation>
        </message>
        <message>
            <source>This message comes again at each start while the store is damaged.</source>
            <translation>只要存储仍然损坏，每次启动时都会再次显示此消息。</translation>
        </message>
        <message>
            <source>The file "%1" is not a mail store of the older version, so no mail, folders, filter rules or labels could be taken from it. The accounts of the older version were taken over. The file is kept as it is.</source>
            <translation>文件“%1”不是旧版本的邮件库，因此无法从中迁移邮件、文件夹、过滤规则或标签。旧版本的账户已迁移。该文件保持原样。</translation>
        </message>
        <message>
            <source>The mail store could not be opened.</source>
            <translation>无法打开邮件存储。</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>提示</translation>
        </message>
        <message numerus="yes">
            <source>%n message file(s) belonged to no mail of the mail store. Nothing was removed: they were moved to the folder "%1".</source>
            <translation>
                <numerusform>%n 个邮件文件不属于邮件存储中的任何邮件。没有删除任何内容：它们已移到文件夹“%1”。</numerusform>
            </translation>
        </message>
        <message>
            <source>Among them:</source>
            <translation>其中包括：</translation>
        </message>
        <message>
            <source>Another copy of the program ("%1", process %2) uses the data folder "%3".</source>
            <translation>程序的另一个副本（“%1”，进程 %2）正在使用数据文件夹“%3”。</translation>
        </message>
        <message>
            <source>Another copy of the program uses the data folder "%1".</source>
            <translation>程序的另一个副本正在使用数据文件夹“%1”。</translation>
        </message>
        <message>
            <source>Each of them, and where it was, is listed in "%1".</source>
            <translation>每个文件及其原来的位置都列在“%1”中。</translation>
        </message>
        <message>
            <source>To put them into the mail store: select a folder in the folder list, choose "%1" (on the tool bar or in the folder's menu) and pick the folder named above. This message does not come again for these files.</source>
            <translation>要把它们放入邮件存储：在文件夹列表中选择一个文件夹，选择“%1”（在工具栏上或文件夹的菜单中），然后选取上面所说的文件夹。对于这些文件，此消息不会再出现。</translation>
        </message>
        <message>
            <source>Two copies on one data folder would spoil each other's mail, so this copy ends without opening anything in it. Use the copy that runs, or quit it and start this one again.</source>
            <translation>两个副本使用同一个数据文件夹会互相损坏邮件，因此此副本不打开其中的任何内容便退出。请使用正在运行的副本，或者先退出它，再启动此副本。</translation>
        </message>
    </context>
</TS>
