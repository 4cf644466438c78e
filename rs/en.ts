<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
    <context>
        <name>ADRuleManagerDialog</name>
        <message>
            <source>Are you sure you want to delete it?</source>
            <translation>Are you sure you want to delete it?</translation>
        </message>
        <message>
            <source>Choose the folder</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Enable</source>
            <translation>Enable</translation>
        </message>
        <message>
            <source>Filter rules are kept for POP3 accounts; there is no POP3 account.</source>
            <translation>Filter rules are kept for POP3 accounts; there is no POP3 account.</translation>
        </message>
        <message>
            <source>Immediate Execution</source>
            <translation>Immediate Execution</translation>
        </message>
        <message>
            <source>Manage Rule</source>
            <translation>Manage Rule</translation>
        </message>
        <message>
            <source>New Rule</source>
            <translation>New Rule</translation>
        </message>
        <message>
            <source>Rule(Perform in display order)</source>
            <translation>Rule(Perform in display order)</translation>
        </message>
        <message>
            <source>Shift Down</source>
            <translation>Shift Down</translation>
        </message>
        <message>
            <source>Shift Up</source>
            <translation>Shift Up</translation>
        </message>
        <message>
            <source>The rules could not be run on this folder.</source>
            <translation>The rules could not be run on this folder.</translation>
        </message>
        <message>
            <source>This rule applies to</source>
            <translation>This rule applies to</translation>
        </message>
        <message>
            <source>import old mail filter</source>
            <translation>Running the filter rules</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>Tip</translation>
        </message>
    </context>
    <context>
        <name>ADRuleNewDialog</name>
        <message>
            <source>;</source>
            <translation>;</translation>
        </message>
        <message>
            <source>Choose the folder</source>
            <translation>Choose the folder</translation>
        </message>
        <message>
            <source>KB</source>
            <translation>KB</translation>
        </message>
        <message>
            <source>New Rule</source>
            <translation>New Rule</translation>
        </message>
        <message>
            <source>Pick from the address book</source>
            <translation>Pick from the address book</translation>
        </message>
        <message>
            <source>Support input multiple keywords,separate with semicolon</source>
            <translation>Several keywords can be separated by semicolons</translation>
        </message>
        <message>
            <source>apply rule to history</source>
            <translation>Apply the rule to earlier mail</translation>
        </message>
        <message>
            <source>be</source>
            <translation>then</translation>
        </message>
        <message>
            <source>delOperation</source>
            <translation>delete it</translation>
        </message>
        <message>
            <source>drop folder</source>
            <translation>to the folder</translation>
        </message>
        <message>
            <source>emailArrived:</source>
            <translation>When mail arrives:</translation>
        </message>
        <message>
            <source>execOperation</source>
            <translation>move it</translation>
        </message>
        <message>
            <source>greate or equal</source>
            <translation>at least</translation>
        </message>
        <message>
            <source>if email sizes</source>
            <translation>if the size is</translation>
        </message>
        <message>
            <source>if recipient contain</source>
            <translation>if a recipient contains</translation>
        </message>
        <message>
            <source>if sender contain</source>
            <translation>if the sender contains</translation>
        </message>
        <message>
            <source>if subject contain</source>
            <translation>if the subject contains</translation>
        </message>
        <message>
            <source>it must be no empty</source>
            <translation>Please enter a name.</translation>
        </message>
        <message>
            <source>less than</source>
            <translation>less than</translation>
        </message>
        <message>
            <source>meetAllConditions</source>
            <translation>meet all conditions</translation>
        </message>
        <message>
            <source>meetAnyConditions</source>
            <translation>meet any condition</translation>
        </message>
        <message>
            <source>please input recipients</source>
            <translation>Please enter the recipients.</translation>
        </message>
        <message>
            <source>please input sender</source>
            <translation>Please enter the sender.</translation>
        </message>
        <message>
            <source>please input size</source>
            <translation>Please enter the size.</translation>
        </message>
        <message>
            <source>please input subject</source>
            <translation>Please enter the subject.</translation>
        </message>
        <message>
            <source>ruleName:</source>
            <translation>Rule name:</translation>
        </message>
        <message>
            <source>select one condition at least</source>
            <translation>Please choose at least one condition.</translation>
        </message>
        <message>
            <source>sender contain</source>
            <translation>Sender contains </translation>
        </message>
    </context>
    <context>
        <name>AboutDialog</name>
        <message>
            <source>About</source>
            <translation>About</translation>
        </message>
        <message>
            <source>copyright</source>
            <translation>Copyright</translation>
        </message>
        <message>
            <source>version</source>
            <translation>Version</translation>
        </message>
        <message>
            <source>version:</source>
            <translation>Version:</translation>
        </message>
    </context>
    <context>
        <name>AddressBar</name>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>Cut</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Paste</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>Select All</translation>
        </message>
    </context>
    <context>
        <name>AddressBook</name>
        <message>
            <source>"%1" is not a valid email address.</source>
            <translation>"%1" is not a valid email address.</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1 (%2)</translation>
        </message>
        <message numerus="yes">
            <source>%1 contacts chosen</source>
            <translation>
                <numerusform>%1 contact chosen</numerusform>
                <numerusform>%1 contacts chosen</numerusform>
            </translation>
        </message>
        <message>
            <source>%1 is in the address book already.</source>
            <translation>%1 is in the address book already.</translation>
        </message>
        <message>
            <source>Add to Group</source>
            <translation>Add to Group</translation>
        </message>
        <message>
            <source>All Contacts (%1)</source>
            <translation>All Contacts (%1)</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Delete %1 contacts from the address book?</source>
            <translation>Delete %1 contacts from the address book?</translation>
        </message>
        <message>
            <source>Delete %1 from the address book?</source>
            <translation>Delete %1 from the address book?</translation>
        </message>
        <message>
            <source>Delete Group</source>
            <translation>Delete Group</translation>
        </message>
        <message>
            <source>Delete the group "%1"? Its contacts stay in the book.</source>
            <translation>Delete the group "%1"? Its contacts stay in the book.</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Edit Contact</source>
            <translation>Edit Contact</translation>
        </message>
        <message>
            <source>Group name:</source>
            <translation>Group name:</translation>
        </message>
        <message>
            <source>Groups: %1</source>
            <translation>Groups: %1</translation>
        </message>
        <message>
            <source>New Contact</source>
            <translation>New Contact</translation>
        </message>
        <message>
            <source>New Group</source>
            <translation>New Group</translation>
        </message>
        <message>
            <source>No contact chosen</source>
            <translation>No contact chosen</translation>
        </message>
        <message>
            <source>Please enter a group name.</source>
            <translation>Please enter a group name.</translation>
        </message>
        <message>
            <source>Please enter an email address.</source>
            <translation>Please enter an email address.</translation>
        </message>
        <message>
            <source>Remove from Group</source>
            <translation>Remove from Group</translation>
        </message>
        <message>
            <source>Rename Group</source>
            <translation>Rename Group</translation>
        </message>
        <message>
            <source>Search contacts</source>
            <translation>Search contacts</translation>
        </message>
        <message>
            <source>The contact could not be stored.</source>
            <translation>The contact could not be stored.</translation>
        </message>
        <message>
            <source>The group could not be renamed.</source>
            <translation>The group could not be renamed.</translation>
        </message>
        <message>
            <source>View Mails</source>
            <translation>View Mails</translation>
        </message>
        <message>
            <source>Write Mail</source>
            <translation>Write Mail</translation>
        </message>
        <message>
            <source>Write to Group</source>
            <translation>Write to Group</translation>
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
            <translation>Copy</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>Cut</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Paste</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>Select All</translation>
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
            <translation>%1 is not there any more.</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Open</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>Select All</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>AttachmentList</name>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Open As</source>
            <translation>Choose a Program...</translation>
        </message>
        <message>
            <source>Open with</source>
            <translation>Open With</translation>
        </message>
        <message>
            <source>Save All Attachment</source>
            <translation>Save All Attachments</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>Save As</translation>
        </message>
        <message numerus="yes">
            <source>Total %1 Attachments</source>
            <translation>
                <numerusform>%1 attachment in total</numerusform>
                <numerusform>%1 attachments in total</numerusform>
            </translation>
        </message>
        <message>
            <source>attachment:</source>
            <translation>Attachments:</translation>
        </message>
        <message>
            <source>open</source>
            <translation>Open</translation>
        </message>
    </context>
    <context>
        <name>AttachmentManageWindow</name>
        <message numerus="yes">
            <source>%1(total %2 attachments)</source>
            <translation>
                <numerusform>%1 (%2 attachment in total)</numerusform>
                <numerusform>%1 (%2 attachments in total)</numerusform>
            </translation>
        </message>
        <message>
            <source>According to the attachment name lookup</source>
            <translation>Search by attachment name</translation>
        </message>
        <message>
            <source>Are you sure you want to delete it?</source>
            <translation>Are you sure you want to delete it?</translation>
        </message>
        <message>
            <source>Attachment Manage</source>
            <translation>Attachment Manager</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Delete Attachment</source>
            <translation>Delete Attachment</translation>
        </message>
        <message>
            <source>Forward</source>
            <translation>Forward</translation>
        </message>
        <message>
            <source>Forward Attachment</source>
            <translation>Forward Attachment</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Open</translation>
        </message>
        <message>
            <source>Open Mail</source>
            <translation>Open Mail</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Save Attachment</source>
            <translation>Save Attachment</translation>
        </message>
        <message>
            <source>The attachment could not be read from its mail.</source>
            <translation>The attachment could not be read from its mail.</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>AttachmentTableModel</name>
        <message>
            <source>Attachment Name</source>
            <translation>Attachment Name</translation>
        </message>
        <message>
            <source>Sender</source>
            <translation>Sender</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Subject of Mail</source>
            <translation>Mail Subject</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>Time</translation>
        </message>
    </context>
    <context>
        <name>AttachmentTableView</name>
        <message>
            <source>Open Way</source>
            <translation>Open With</translation>
        </message>
        <message>
            <source>Select Default Program</source>
            <translation>Choose the Program</translation>
        </message>
    </context>
    <context>
        <name>CalendarPage</name>
        <message>
            <source>All day</source>
            <translation>All day</translation>
        </message>
        <message>
            <source>Calendar</source>
            <translation>Calendar</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Delete Event</source>
            <translation>Delete Event</translation>
        </message>
        <message>
            <source>Delete the event "%1"?</source>
            <translation>Delete the event "%1"?</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Edit Event</source>
            <translation>Edit Event</translation>
        </message>
        <message>
            <source>Events belong to an account's calendar: please add a mail account first.</source>
            <translation>Events belong to an account's calendar: please add a mail account first.</translation>
        </message>
        <message>
            <source>New Event</source>
            <translation>New Event</translation>
        </message>
        <message>
            <source>No events</source>
            <translation>No events</translation>
        </message>
        <message>
            <source>Please enter a title.</source>
            <translation>Please enter a title.</translation>
        </message>
        <message>
            <source>The event could not be stored.</source>
            <translation>The event could not be stored.</translation>
        </message>
        <message>
            <source>The event ends before it starts.</source>
            <translation>The event ends before it starts.</translation>
        </message>
        <message>
            <source>Today</source>
            <translation>Today</translation>
        </message>
    </context>
    <context>
        <name>CertificatePrompt</name>
        <message>
            <source>Issuer: %1</source>
            <translation>Issuer: %1</translation>
        </message>
        <message>
            <source>It has expired.</source>
            <translation>It has expired.</translation>
        </message>
        <message>
            <source>It is not signed by an authority this computer trusts.</source>
            <translation>It is not signed by an authority this computer trusts.</translation>
        </message>
        <message>
            <source>It is not valid yet.</source>
            <translation>It is not valid yet.</translation>
        </message>
        <message>
            <source>It is signed by the server itself, not by an authority this computer trusts.</source>
            <translation>It is signed by the server itself, not by an authority this computer trusts.</translation>
        </message>
        <message>
            <source>It was issued for another server name.</source>
            <translation>It was issued for another server name.</translation>
        </message>
        <message>
            <source>SHA-256 fingerprint:</source>
            <translation>SHA-256 fingerprint:</translation>
        </message>
        <message>
            <source>Subject: %1</source>
            <translation>Subject: %1</translation>
        </message>
        <message>
            <source>The server %1 presented a certificate that is not trusted:</source>
            <translation>The server %1 presented a certificate that is not trusted:</translation>
        </message>
        <message>
            <source>Trust this certificate for this server? Only do so when the fingerprint is the one your mail provider or administrator gave you. A different certificate will be asked about again.</source>
            <translation>Trust this certificate for this server? Only do so when the fingerprint is the one your mail provider or administrator gave you. A different certificate will be asked about again.</translation>
        </message>
        <message>
            <source>Untrusted certificate</source>
            <translation>Untrusted certificate</translation>
        </message>
        <message>
            <source>Valid from %1 to %2</source>
            <translation>Valid from %1 to %2</translation>
        </message>
    </context>
    <context>
        <name>ConfirmEncrptyDialog</name>
        <message>
            <source>Delete the classified information</source>
            <translation>Remove the classified information</translation>
        </message>
        <message>
            <source>The message contains sensitive information. Delete the classified information and look at the mail again before you send it?</source>
            <translation>The message contains sensitive information. Delete the classified information and look at the mail again before you send it?</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>ConfirmSendEmailDialog</name>
        <message>
            <source>Not prompted again</source>
            <translation>Don't ask again</translation>
        </message>
        <message>
            <source>The following the recipient may be in the office area, will not receive the email, whether to continue to send?</source>
            <translation>The following recipients may be in the office network and may not receive the mail. Send anyway?</translation>
        </message>
        <message>
            <source>You are advised to office in the area to try to use network mailbox</source>
            <translation>Within the office network, please use the web mailbox.</translation>
        </message>
        <message>
            <source>You enter Ctrl+Enter key,are you sure to send this email immediately? </source>
            <translation>You pressed Ctrl+Enter. Send this mail now?</translation>
        </message>
        <message>
            <source>proceed to send</source>
            <translation>Send anyway</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>ContactEditDialog</name>
        <message>
            <source>Email:</source>
            <translation>Email:</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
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
            <translation>Email</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
    </context>
    <context>
        <name>CustomColor</name>
        <message>
            <source>More Colors...</source>
            <translation>More Colors...</translation>
        </message>
        <message>
            <source>Select Color</source>
            <translation>Select Color</translation>
        </message>
    </context>
    <context>
        <name>CustomTable</name>
        <message>
            <source>%1 x %2 Table</source>
            <translation>%1 x %2 Table</translation>
        </message>
        <message>
            <source>Insert Table</source>
            <translation>Insert Table</translation>
        </message>
    </context>
    <context>
        <name>CustomTextEdit</name>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>Cut</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Paste</translation>
        </message>
        <message>
            <source>SelectAll</source>
            <translation>Select All</translation>
        </message>
    </context>
    <context>
        <name>DeleteDialog</name>
        <message>
            <source>Delete together</source>
            <translation>Delete together</translation>
        </message>
        <message>
            <source>Do you want to Delete </source>
            <translation>Do you want to delete </translation>
        </message>
        <message>
            <source>Its mail will:</source>
            <translation>Its mail will be:</translation>
        </message>
        <message>
            <source>Move to Inbox</source>
            <translation>Move to Inbox</translation>
        </message>
        <message>
            <source>and its child folder)?</source>
            <translation> and its child folders?</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>Tip</translation>
        </message>
    </context>
    <context>
        <name>DetectionDevicesWget</name>
        <message>
            <source>2.install udisk</source>
            <translation>2. Install</translation>
        </message>
        <message>
            <source>No device, please reDetection</source>
            <translation>No drive found. Plug one in and search again.</translation>
        </message>
        <message>
            <source>RozavUDido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>Rozavudido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>Do you want to stop the installation?</translation>
        </message>
        <message>
            <source>last step</source>
            <translation>Back</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>Next</translation>
        </message>
        <message>
            <source>please select device</source>
            <translation>Choose a drive:</translation>
        </message>
        <message>
            <source>redetection</source>
            <translation>Search Again</translation>
        </message>
        <message>
            <source>select device free is not enough</source>
            <translation>Not enough free space on this drive</translation>
        </message>
    </context>
    <context>
        <name>Dialog</name>
        <message>
            <source>Abort</source>
            <translation>Abort</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Apply</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Discard</source>
            <translation>Discard</translation>
        </message>
        <message>
            <source>Help</source>
            <translation>Help</translation>
        </message>
        <message>
            <source>Ignore</source>
            <translation>Ignore</translation>
        </message>
        <message>
            <source>No</source>
            <translation>No</translation>
        </message>
        <message>
            <source>No to All</source>
            <translation>No to All</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Open</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>Reset</translation>
        </message>
        <message>
            <source>Restore Defaults</source>
            <translation>Restore Defaults</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Retry</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Save All</source>
            <translation>Save All</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>Yes</translation>
        </message>
        <message>
            <source>Yes to All</source>
            <translation>Yes to All</translation>
        </message>
    </context>
    <context>
        <name>EngineTexts</name>
        <message>
            <source>"%1" is not a mail address.</source>
            <translation>"%1" is not a mail address.</translation>
        </message>
        <message numerus="yes">
            <source>%n mail(s) of the folder %1</source>
            <translation>
                <numerusform>%n mail of the folder %1</numerusform>
                <numerusform>%n mails of the folder %1</numerusform>
            </translation>
        </message>
        <message>
            <source>Archiving mail before %1</source>
            <translation>Archiving mail before %1</translation>
        </message>
        <message>
            <source>Collecting older mail of %1</source>
            <translation>Collecting older mail of %1</translation>
        </message>
        <message>
            <source>Draft "%1" not stored on the server</source>
            <translation>Draft "%1" not stored on the server</translation>
        </message>
        <message numerus="yes">
            <source>Filter rules acted on %1 of %n mail(s)</source>
            <translation>
                <numerusform>Filter rules acted on %1 of %n mail</numerusform>
                <numerusform>Filter rules acted on %1 of %n mails</numerusform>
            </translation>
        </message>
        <message>
            <source>Importing mail</source>
            <translation>Importing mail</translation>
        </message>
        <message>
            <source>Importing mail into the archive</source>
            <translation>Importing mail into the archive</translation>
        </message>
        <message>
            <source>Mail cannot be moved into that folder.</source>
            <translation>Mail cannot be moved into that folder.</translation>
        </message>
        <message>
            <source>Mail cannot be moved to a folder of another account.</source>
            <translation>Mail cannot be moved to a folder of another account.</translation>
        </message>
        <message>
            <source>No mail failed.</source>
            <translation>No mail failed.</translation>
        </message>
        <message>
            <source>Rebuilding the search index</source>
            <translation>Rebuilding the search index</translation>
        </message>
        <message>
            <source>Receiving mail</source>
            <translation>Receiving mail</translation>
        </message>
        <message>
            <source>Running the filter rules on "%1"</source>
            <translation>Running the filter rules on "%1"</translation>
        </message>
        <message>
            <source>Sending "%1" to each recipient</source>
            <translation>Sending "%1" to each recipient</translation>
        </message>
        <message>
            <source>Sending a read receipt for "%1"</source>
            <translation>Sending a read receipt for "%1"</translation>
        </message>
        <message>
            <source>Sent copy of "%1" not stored on the server</source>
            <translation>Sent copy of "%1" not stored on the server</translation>
        </message>
        <message>
            <source>Storing imported mail on the server</source>
            <translation>Storing imported mail on the server</translation>
        </message>
        <message>
            <source>The account %1 could not be stored.</source>
            <translation>The account %1 could not be stored.</translation>
        </message>
        <message>
            <source>The account %1 exists already.</source>
            <translation>The account %1 exists already.</translation>
        </message>
        <message>
            <source>The mail could not be moved; it stays where it was.</source>
            <translation>The mail could not be moved; it stays where it was.</translation>
        </message>
        <message>
            <source>The mail engine is not running.</source>
            <translation>The mail engine is not running.</translation>
        </message>
        <message numerus="yes">
            <source>"%1" goes without %n picture(s) that could not be read:
%2</source>
            <translation>
                <numerusform>"%1" goes without %n picture that could not be read:
%2</numerusform>
                <numerusform>"%1" goes without %n pictures that could not be read:
%2</numerusform>
            </translation>
        </message>
        <message>
            <source>The read receipt for "%1" was not sent.</source>
            <translation>The read receipt for "%1" was not sent.</translation>
        </message>
        <message>
            <source>The server has no Trash folder and refused to make one. Deleted mail stays in the Deleted folder on this computer and, on the server, in the folder it was in. "Delete Permanently" removes it from the server too.</source>
            <translation>The server has no Trash folder and refused to make one. Deleted mail stays in the Deleted folder on this computer and, on the server, in the folder it was in. "Delete Permanently" removes it from the server too.</translation>
        </message>
        <message>
            <source>The server has no folder for it or refused it; the copy on this computer stays.</source>
            <translation>The server has no folder for it or refused it; the copy on this computer stays.</translation>
        </message>
        <message>
            <source>The server refused to make the folder "%1". It stays on this computer only, and so does mail you move into it: on the server that mail stays in the folder it was in. The same holds for any other folder of this account the server refuses to make.</source>
            <translation>The server refused to make the folder "%1". It stays on this computer only, and so does mail you move into it: on the server that mail stays in the folder it was in. The same holds for any other folder of this account the server refuses to make.</translation>
        </message>
        <message numerus="yes">
            <source>%n change(s) made on this computer were not made on the server: the folder they concern was made anew on the server since, so its messages are not the ones you changed. Nothing was deleted there; the folder's mail is received again.</source>
            <translation>
                <numerusform>%n change made on this computer was not made on the server: the folder it concerns was made anew on the server since, so its messages are not the ones you changed. Nothing was deleted there; the folder's mail is received again.</numerusform>
                <numerusform>%n changes made on this computer were not made on the server: the folder they concern was made anew on the server since, so its messages are not the ones you changed. Nothing was deleted there; the folder's mail is received again.</numerusform>
            </translation>
        </message>
        <message>
            <source>The folder "%1" was not deleted on the server: not all of its mail could be moved to the server's Trash first. It stays on the server with its mail and comes back at the next receive.</source>
            <translation>The folder "%1" was not deleted on the server: not all of its mail could be moved to the server's Trash first. It stays on the server with its mail and comes back at the next receive.</translation>
        </message>
        <message>
            <source>Nothing was deleted on the server %2 for %1: the mail store on this computer could not write its latest mail to the disk for sure. The server keeps its copies. Check that the disk works and has free space.</source>
            <translation>Nothing was deleted on the server %2 for %1: the mail store on this computer could not write its latest mail to the disk for sure. The server keeps its copies. Check that the disk works and has free space.</translation>
        </message>
        <message>
            <source>The server %2 lists several mails for %1 under one identity, which POP3 does not allow. Each of them is received; on the server only those received whole in the same connection are deleted, the others stay there.</source>
            <translation>The server %2 lists several mails for %1 under one identity, which POP3 does not allow. Each of them is received; on the server only those received whole in the same connection are deleted, the others stay there.</translation>
        </message>
    </context>
    <context>
        <name>EventDialog</name>
        <message numerus="yes">
            <source>%1 day(s) before</source>
            <translation>
                <numerusform>%1 day before</numerusform>
                <numerusform>%1 days before</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%1 hour(s) before</source>
            <translation>
                <numerusform>%1 hour before</numerusform>
                <numerusform>%1 hours before</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%1 minutes before</source>
            <translation>
                <numerusform>%1 minute before</numerusform>
                <numerusform>%1 minutes before</numerusform>
            </translation>
        </message>
        <message>
            <source>All day</source>
            <translation>All day</translation>
        </message>
        <message>
            <source>At the start</source>
            <translation>At the start</translation>
        </message>
        <message>
            <source>End:</source>
            <translation>End:</translation>
        </message>
        <message>
            <source>No reminder</source>
            <translation>No reminder</translation>
        </message>
        <message>
            <source>Notes:</source>
            <translation>Notes:</translation>
        </message>
        <message>
            <source>Place:</source>
            <translation>Place:</translation>
        </message>
        <message>
            <source>Reminder:</source>
            <translation>Reminder:</translation>
        </message>
        <message>
            <source>Start:</source>
            <translation>Start:</translation>
        </message>
        <message>
            <source>Title:</source>
            <translation>Title:</translation>
        </message>
    </context>
    <context>
        <name>FileDialog</name>
        <message>
            <source>Beyond the limit, will be truncated.</source>
            <translation>Too long: the name will be shortened.</translation>
        </message>
        <message>
            <source>Can only be letter or number!</source>
            <translation>Only letters and digits are allowed.</translation>
        </message>
        <message>
            <source>Letters, digits and _ only, at most %1</source>
            <translation>Letters, digits and _ only, at most %1</translation>
        </message>
        <message>
            <source>New Mail Folder Name:</source>
            <translation>New folder name:</translation>
        </message>
        <message>
            <source>Select Copy Mail Folder:</source>
            <translation>Copy to folder:</translation>
        </message>
        <message>
            <source>Select Export Folder:</source>
            <translation>Export folder:</translation>
        </message>
        <message>
            <source>Select Import Folder:</source>
            <translation>Import into folder:</translation>
        </message>
        <message>
            <source>Select Mail Folder:</source>
            <translation>Folder:</translation>
        </message>
        <message>
            <source>Select Move Dest Mail Folder:</source>
            <translation>Move to folder:</translation>
        </message>
        <message>
            <source>Select Parent Mail Folder:</source>
            <translation>Parent folder:</translation>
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
            <translation>%1 has %2 mails taking %3; we suggest saving them on this computer.</translation>
        </message>
        <message>
            <source>File Mail</source>
            <translation>File Mail</translation>
        </message>
        <message>
            <source>customize time</source>
            <translation>custom range</translation>
        </message>
        <message>
            <source>delete mail sync from server</source>
            <translation>Delete the mail from the server</translation>
        </message>
        <message>
            <source>file mail</source>
            <translation>File Mail</translation>
        </message>
        <message>
            <source>one year ago</source>
            <translation>one year ago</translation>
        </message>
        <message>
            <source>six months ago</source>
            <translation>six months ago</translation>
        </message>
        <message>
            <source>the range of time</source>
            <translation>Time range</translation>
        </message>
        <message>
            <source>three months ago</source>
            <translation>three months ago</translation>
        </message>
        <message>
            <source>to</source>
            <translation>to</translation>
        </message>
        <message>
            <source>two years ago</source>
            <translation>two years ago</translation>
        </message>
    </context>
    <context>
        <name>Gantry</name>
        <message>
            <source>"%1" can run programs on this computer. Open it only when you trust its sender. Open it anyway?</source>
            <translation>"%1" can run programs on this computer. Open it only when you trust its sender. Open it anyway?</translation>
        </message>
        <message>
            <source>Save All Attachment</source>
            <translation>Save All Attachments</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>Save As</translation>
        </message>
        <message>
            <source>Saving the file failed.</source>
            <translation>The file could not be saved.</translation>
        </message>
        <message>
            <source>Select Default Program</source>
            <translation>Choose the Program</translation>
        </message>
        <message>
            <source>The file does not exist.</source>
            <translation>The file does not exist.</translation>
        </message>
        <message>
            <source>Zedo Mail</source>
            <translation>Zedo Mail</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>GuideDialog</name>
        <message>
            <source>Nimbo udisk</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>Next</translation>
        </message>
    </context>
    <context>
        <name>HyperLinksDialog</name>
        <message>
            <source>Address:</source>
            <translation>Address:</translation>
        </message>
        <message>
            <source>Insert Link</source>
            <translation>Insert Link</translation>
        </message>
        <message>
            <source>Text:</source>
            <translation>Text:</translation>
        </message>
        <message>
            <source>This kind of address cannot be linked.</source>
            <translation>This kind of address cannot be linked.</translation>
        </message>
        <message>
            <source>Title:</source>
            <translation>Title:</translation>
        </message>
    </context>
    <context>
        <name>IMailSender</name>
        <message>
            <source>the account it is written from no longer exists</source>
            <translation>the account it is written from no longer exists</translation>
        </message>
        <message>
            <source>it could not be put together (an attachment or picture cannot be read)</source>
            <translation>it could not be put together (an attachment or picture cannot be read)</translation>
        </message>
    </context>
    <context>
        <name>ImportDialog</name>
        <message>
            <source>%1: %2 of %3</source>
            <translation>%1: %2 of %3</translation>
        </message>
        <message>
            <source>Click Start button to import 1.7 old version mails</source>
            <translation>Click Start to import the mail of version 1.7</translation>
        </message>
        <message>
            <source>Click Start button to import 2.0 old version mails</source>
            <translation>Click Start to import the mail of version 2.0</translation>
        </message>
        <message>
            <source>Click Start button to import old mail filter</source>
            <translation>Click Start to import the old mail filters</translation>
        </message>
        <message>
            <source>Click Start button to import old mails</source>
            <translation>Click Start to import the old mail</translation>
        </message>
        <message>
            <source>Click Start button to import old version mails</source>
            <translation>Click Start to import the mail of the old version</translation>
        </message>
        <message>
            <source>Click Start button to move mail</source>
            <translation>Click Start to move the mail</translation>
        </message>
        <message>
            <source>Import Old Mail</source>
            <translation>Import Old Mail</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>Start</translation>
        </message>
        <message>
            <source>Stop</source>
            <translation>Stop</translation>
        </message>
        <message>
            <source>Stopping...</source>
            <translation>Stopping...</translation>
        </message>
        <message>
            <source>The task could not be started.</source>
            <translation>The task could not be started.</translation>
        </message>
    </context>
    <context>
        <name>InputEncrptyPwdDlg</name>
        <message>
            <source>Email encrypt</source>
            <translation>Encrypt Mail</translation>
        </message>
        <message>
            <source>Show the password</source>
            <translation>Show the password</translation>
        </message>
        <message>
            <source>The recipient, enter the following password to check email:</source>
            <translation>Recipients enter the following password to read the mail:</translation>
        </message>
    </context>
    <context>
        <name>LabelDialog</name>
        <message>
            <source>edit Label</source>
            <translation>Edit Label</translation>
        </message>
        <message>
            <source>new Label</source>
            <translation>New Label</translation>
        </message>
        <message>
            <source>please input the label name</source>
            <translation>Please enter the label name.</translation>
        </message>
        <message>
            <source>sign name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>the label had existed</source>
            <translation>A label of that name exists already.</translation>
        </message>
    </context>
    <context>
        <name>LabelManageDialog</name>
        <message>
            <source>Label Manage</source>
            <translation>Label Manage</translation>
        </message>
        <message>
            <source>you can edit,move or delete label</source>
            <translation>You can edit, move or delete labels.</translation>
        </message>
    </context>
    <context>
        <name>LabelManageModel</name>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
    </context>
    <context>
        <name>LockoutPwdDialog</name>
        <message>
            <source>Change Lock Password</source>
            <translation>Change Lock Password</translation>
        </message>
        <message>
            <source>Change lock password success</source>
            <translation>The lock password was changed.</translation>
        </message>
        <message>
            <source>Confirm password:</source>
            <translation>Confirm password:</translation>
        </message>
        <message>
            <source>Input password:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>Lock password:</source>
            <translation>Lock password:</translation>
        </message>
        <message>
            <source>Mail Account:</source>
            <translation>Mail Account:</translation>
        </message>
        <message>
            <source>Mail Password:</source>
            <translation>Mail Password:</translation>
        </message>
        <message>
            <source>New password:</source>
            <translation>New password:</translation>
        </message>
        <message>
            <source>Old password:</source>
            <translation>Old password:</translation>
        </message>
        <message>
            <source>Password length of 6 to 20 characters</source>
            <translation>The password has 6 to 20 characters</translation>
        </message>
        <message>
            <source>Password lock for locking the client in order to protect the important information.</source>
            <translation>The password lock locks the client to protect your important information.</translation>
        </message>
        <message>
            <source>Please enter a password within 20</source>
            <translation>Please enter at most 20 characters</translation>
        </message>
        <message>
            <source>Please enter the lock password to unlock.</source>
            <translation>Please enter the lock password to unlock.</translation>
        </message>
        <message>
            <source>Please select a mail account for validation.</source>
            <translation>Please select a mail account for validation.</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Quit</translation>
        </message>
        <message>
            <source>Relieve Lock</source>
            <translation>Unlock</translation>
        </message>
        <message>
            <source>Remove Lock</source>
            <translation>Remove Lock</translation>
        </message>
        <message>
            <source>Set Lock Password error.Error code:%1</source>
            <translation>The lock password could not be set. Error code: %1</translation>
        </message>
        <message>
            <source>System Lock Password</source>
            <translation>Lock Password</translation>
        </message>
        <message>
            <source>The original password mistake, please enter again</source>
            <translation>The old password is wrong, please enter it again</translation>
        </message>
        <message>
            <source>The password is error,please repeat input!</source>
            <translation>Wrong password, please enter it again.</translation>
        </message>
        <message>
            <source>Verify password input, please input again</source>
            <translation>The passwords do not match, please enter them again</translation>
        </message>
        <message>
            <source>remove</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>return</source>
            <translation>Back</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>LoginDialog</name>
        <message>
            <source>Rozavudido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>input phone number</source>
            <translation>Phone number</translation>
        </message>
        <message>
            <source>login</source>
            <translation>Log In</translation>
        </message>
        <message>
            <source>password is empty</source>
            <translation>Enter a phone number</translation>
        </message>
        <message>
            <source>phone number shuold 11</source>
            <translation>A phone number has 11 digits</translation>
        </message>
        <message>
            <source>the account could not be created</source>
            <translation>The account could not be created</translation>
        </message>
    </context>
    <context>
        <name>MailFolder</name>
        <message>
            <source>Archive Folder Export</source>
            <translation>Export Archive</translation>
        </message>
        <message>
            <source>Archive Folder Import</source>
            <translation>Import into Archive</translation>
        </message>
        <message>
            <source>Are you sure you want to completely delete all the mails in this folder?</source>
            <translation>Are you sure you want to completely delete all the mails in this folder?</translation>
        </message>
        <message>
            <source>Are you sure you want to delete all the mails in this folder?</source>
            <translation>Are you sure you want to delete all the mails in this folder?</translation>
        </message>
        <message>
            <source>Could not delete the folder that included sub folders.</source>
            <translation>A folder with subfolders cannot be deleted.</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>DeleteMailArchive</source>
            <translation>Delete Archive</translation>
        </message>
        <message>
            <source>File Mail</source>
            <translation>File Mail</translation>
        </message>
        <message>
            <source>Import mail</source>
            <translation>Import Mail</translation>
        </message>
        <message>
            <source>Mails will be moved to deleted folder.</source>
            <translation>The mail will be moved to the Deleted folder.</translation>
        </message>
        <message>
            <source>Mark all readed</source>
            <translation>Mark All as Read</translation>
        </message>
        <message>
            <source>Move Mail</source>
            <translation>Move Mail</translation>
        </message>
        <message>
            <source>New folder</source>
            <translation>New folder</translation>
        </message>
        <message>
            <source>No mail (.eml files) could be imported from "%1".</source>
            <translation>No mail (.eml files) could be imported from "%1".</translation>
        </message>
        <message>
            <source>No mail files (.eml) were found in what you picked.</source>
            <translation>No mail files (.eml) were found in what you picked.</translation>
        </message>
        <message>
            <source>Non Spam</source>
            <translation>Not Spam</translation>
        </message>
        <message numerus="yes">
            <source>Only %1 of %2 mails could be exported to "%3".</source>
            <translation>
                <numerusform>Only %1 of %2 mail could be exported to "%3".</numerusform>
                <numerusform>Only %1 of %2 mails could be exported to "%3".</numerusform>
            </translation>
        </message>
        <message>
            <source>Open Directory</source>
            <translation>Open Folder</translation>
        </message>
        <message>
            <source>Please delete the folder in the mail first, then delete this folder.</source>
            <translation>Please delete the mail in this folder first, then the folder.</translation>
        </message>
        <message>
            <source>Please enter the name of the folder.</source>
            <translation>Please enter the name of the folder.</translation>
        </message>
        <message>
            <source>Please enter the name of the new folder.</source>
            <translation>Please enter the name of the new folder.</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>Spam</translation>
        </message>
        <message>
            <source>The archive could not be deleted completely.</source>
            <translation>The archive could not be deleted completely.</translation>
        </message>
        <message>
            <source>The folder "%1" could not be created there. A folder of that name may exist already.</source>
            <translation>The folder "%1" could not be created there. A folder of that name may exist already.</translation>
        </message>
        <message>
            <source>The folder could not be deleted.</source>
            <translation>The folder could not be deleted.</translation>
        </message>
        <message>
            <source>The folder could not be renamed to "%1". A folder of that name may exist already.</source>
            <translation>The folder could not be renamed to "%1". A folder of that name may exist already.</translation>
        </message>
        <message>
            <source>The mail could not be imported into this folder.</source>
            <translation>The mail could not be imported into this folder.</translation>
        </message>
        <message>
            <source>The mails could not be moved to "%1".</source>
            <translation>The mails could not be moved to "%1".</translation>
        </message>
        <message>
            <source>The mails of this folder could not be deleted.</source>
            <translation>The mails of this folder could not be deleted.</translation>
        </message>
        <message>
            <source>The mails of this folder could not be marked as read.</source>
            <translation>The mails of this folder could not be marked as read.</translation>
        </message>
        <message>
            <source>This folder is not an archive of the account.</source>
            <translation>This folder is not an archive of the account.</translation>
        </message>
        <message>
            <source>account setting</source>
            <translation>Account Settings</translation>
        </message>
        <message>
            <source>archive mail will stop and all archive mails will be deleted, continue?</source>
            <translation>Archiving will stop and all archived mail will be deleted. Continue?</translation>
        </message>
        <message>
            <source>clear delete_folder</source>
            <translation>Empty Deleted Folder</translation>
        </message>
        <message>
            <source>clear junk_folder</source>
            <translation>Empty Junk Folder</translation>
        </message>
        <message>
            <source>clear sent_folder</source>
            <translation>Empty Sent Folder</translation>
        </message>
        <message>
            <source>receive mail</source>
            <translation>Receive Mail</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>MailFolderModel</name>
        <message>
            <source>Common Folder</source>
            <translation>Common Folder</translation>
        </message>
        <message>
            <source>Common Folders</source>
            <translation>Common Folders</translation>
        </message>
        <message>
            <source>Deleted</source>
            <translation>Deleted</translation>
        </message>
        <message>
            <source>Drafts</source>
            <translation>Drafts</translation>
        </message>
        <message>
            <source>Inbox</source>
            <translation>Inbox</translation>
        </message>
        <message>
            <source>Junk</source>
            <translation>Junk</translation>
        </message>
        <message>
            <source>Labels</source>
            <translation>Labels</translation>
        </message>
        <message>
            <source>Sent</source>
            <translation>Sent</translation>
        </message>
        <message>
            <source>Star Mail</source>
            <translation>Starred</translation>
        </message>
    </context>
    <context>
        <name>MailHeader</name>
        <message>
            <source>BCC</source>
            <translation>Bcc</translation>
        </message>
        <message>
            <source>CC</source>
            <translation>Cc</translation>
        </message>
        <message>
            <source>Hide Infomation</source>
            <translation>Hide details</translation>
        </message>
        <message>
            <source>Show Infomation</source>
            <translation>Show details</translation>
        </message>
        <message>
            <source>at</source>
            <translation>on </translation>
        </message>
        <message>
            <source>copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>da</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>jian</source>
            <translation> </translation>
        </message>
        <message>
            <source>recipient</source>
            <translation>To</translation>
        </message>
        <message>
            <source>send to </source>
            <translation> to </translation>
        </message>
        <message>
            <source>sender</source>
            <translation>From</translation>
        </message>
        <message>
            <source>shi</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>write mail</source>
            <translation>Write Mail</translation>
        </message>
        <message>
            <source>xiao</source>
            <translation> </translation>
        </message>
    </context>
    <context>
        <name>MailList</name>
        <message numerus="yes">
            <source>%1(total%2package)</source>
            <translation>
                <numerusform>%1 (%n mail)</numerusform>
                <numerusform>%1 (%n mails)</numerusform>
            </translation>
        </message>
        <message>
            <source>&gt;&gt;more</source>
            <translation>More &gt;&gt;</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Advanced</translation>
        </message>
        <message>
            <source>Contact: </source>
            <translation>Contact: </translation>
        </message>
        <message numerus="yes">
            <source>Mails are not collect</source>
            <translation>
                <numerusform>%n older mail not downloaded</numerusform>
                <numerusform>%n older mails not downloaded</numerusform>
            </translation>
        </message>
        <message>
            <source>Mails are not syncOld</source>
            <translation>older mails are not downloaded yet</translation>
        </message>
        <message>
            <source>Search %1</source>
            <translation>Search %1</translation>
        </message>
        <message>
            <source>Show the advanced search</source>
            <translation>Show the advanced search</translation>
        </message>
        <message>
            <source>Try to search for all messages</source>
            <translation>Search all mail</translation>
        </message>
        <message>
            <source>all</source>
            <translation>All</translation>
        </message>
        <message>
            <source>collect %1</source>
            <translation>Download %1</translation>
        </message>
        <message>
            <source>view contact email</source>
            <translation>View Contact's Mail</translation>
        </message>
    </context>
    <context>
        <name>MailListDelegate</name>
        <message>
            <source> (Show All)</source>
            <translation> (Show All)</translation>
        </message>
        <message>
            <source> (Show Recently)</source>
            <translation> (Show Recent)</translation>
        </message>
        <message>
            <source>Top Mail</source>
            <translation>Pinned</translation>
        </message>
    </context>
    <context>
        <name>MailListDelegateLR</name>
        <message>
            <source>Yestoday</source>
            <translation>Yesterday</translation>
        </message>
    </context>
    <context>
        <name>MailListHeaderAbv</name>
        <message>
            <source>Ascending</source>
            <translation>Ascending</translation>
        </message>
        <message>
            <source>Attachment</source>
            <translation>Attachment</translation>
        </message>
        <message>
            <source>Biggest</source>
            <translation>Largest first</translation>
        </message>
        <message>
            <source>Contact</source>
            <translation>Contact</translation>
        </message>
        <message>
            <source>Descending</source>
            <translation>Descending</translation>
        </message>
        <message>
            <source>From A to Z</source>
            <translation>From A to Z</translation>
        </message>
        <message>
            <source>From Z to A</source>
            <translation>From Z to A</translation>
        </message>
        <message>
            <source>Is Readed</source>
            <translation>Read</translation>
        </message>
        <message>
            <source>Newest</source>
            <translation>Newest first</translation>
        </message>
        <message>
            <source>No</source>
            <translation>No</translation>
        </message>
        <message>
            <source>Oldest</source>
            <translation>Oldest first</translation>
        </message>
        <message>
            <source>Readed</source>
            <translation>Read first</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Smallest</source>
            <translation>Smallest first</translation>
        </message>
        <message>
            <source>Subject</source>
            <translation>Subject</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>Time</translation>
        </message>
        <message>
            <source>UnReaded</source>
            <translation>Unread first</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>Yes</translation>
        </message>
    </context>
    <context>
        <name>MailListModel</name>
        <message>
            <source>Sending failed: %1</source>
            <translation>Sending failed: %1</translation>
        </message>
        <message>
            <source>All Mail</source>
            <translation>All Mail</translation>
        </message>
        <message>
            <source>Earlier</source>
            <translation>Earlier</translation>
        </message>
        <message>
            <source>Last Month</source>
            <translation>Last Month</translation>
        </message>
        <message>
            <source>Last Week</source>
            <translation>Last Week</translation>
        </message>
        <message>
            <source>Read</source>
            <translation>Read</translation>
        </message>
        <message>
            <source>Recipients</source>
            <translation>To</translation>
        </message>
        <message>
            <source>Sender</source>
            <translation>From</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Subject</source>
            <translation>Subject</translation>
        </message>
        <message>
            <source>This Month</source>
            <translation>This Month</translation>
        </message>
        <message>
            <source>This Week</source>
            <translation>This Week</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>Time</translation>
        </message>
        <message>
            <source>Today</source>
            <translation>Today</translation>
        </message>
        <message>
            <source>Top Mail</source>
            <translation>Pinned</translation>
        </message>
        <message>
            <source>Unread</source>
            <translation>Unread</translation>
        </message>
        <message>
            <source>With Attachments</source>
            <translation>With Attachments</translation>
        </message>
        <message>
            <source>Without Attachments</source>
            <translation>Without Attachments</translation>
        </message>
        <message>
            <source>Yesterday</source>
            <translation>Yesterday</translation>
        </message>
        <message>
            <source>abbreviations</source>
            <translation>Summary</translation>
        </message>
        <message>
            <source>folder</source>
            <translation>Folder</translation>
        </message>
    </context>
    <context>
        <name>MailListView</name>
        <message>
            <source>Cancel Star</source>
            <translation>Remove Star</translation>
        </message>
        <message>
            <source>Completely Delete</source>
            <translation>Delete Permanently</translation>
        </message>
        <message>
            <source>Create Distribution Rule</source>
            <translation>Create Filter Rule</translation>
        </message>
        <message>
            <source>Do you want to Completely Delete?</source>
            <translation>Delete the mail permanently?</translation>
        </message>
        <message>
            <source>Export mail</source>
            <translation>Export Mail</translation>
        </message>
        <message>
            <source>Mark Readed</source>
            <translation>Mark as Read</translation>
        </message>
        <message>
            <source>Mark Star</source>
            <translation>Add Star</translation>
        </message>
        <message>
            <source>Mark UnReaded</source>
            <translation>Mark as Unread</translation>
        </message>
        <message>
            <source>Non Spam</source>
            <translation>Not Spam</translation>
        </message>
        <message>
            <source>Open Directory</source>
            <translation>Open Folder</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>Spam</translation>
        </message>
        <message>
            <source>completely delete</source>
            <translation>Delete Permanently</translation>
        </message>
        <message>
            <source>copy to folder</source>
            <translation>Copy to Folder</translation>
        </message>
        <message>
            <source>delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>edit again</source>
            <translation>Edit Again</translation>
        </message>
        <message>
            <source>forward</source>
            <translation>Forward</translation>
        </message>
        <message>
            <source>move to</source>
            <translation>Move To</translation>
        </message>
        <message>
            <source>move to folder</source>
            <translation>Move to Folder</translation>
        </message>
        <message>
            <source>reply</source>
            <translation>Reply</translation>
        </message>
        <message>
            <source>reply all</source>
            <translation>Reply All</translation>
        </message>
        <message>
            <source>spam</source>
            <translation>Spam</translation>
        </message>
    </context>
    <context>
        <name>MailReader</name>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Cc:</source>
            <translation>Cc:</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Copy Link</source>
            <translation>Copy Link</translation>
        </message>
        <message>
            <source>Date:</source>
            <translation>Date:</translation>
        </message>
        <message>
            <source>Export mail</source>
            <translation>Export Mail</translation>
        </message>
        <message>
            <source>From:</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Have send a read receipt to the sender</source>
            <translation>A read receipt was sent to the sender.</translation>
        </message>
        <message>
            <source>Images</source>
            <translation>Images</translation>
        </message>
        <message>
            <source>Is sending has read receipt</source>
            <translation>Sending the read receipt</translation>
        </message>
        <message>
            <source>Loading...</source>
            <translation>Loading...</translation>
        </message>
        <message>
            <source>Mail Coding</source>
            <translation>Character Encoding</translation>
        </message>
        <message>
            <source>No folder for the print files could be created.</source>
            <translation>No folder for the print files could be created.</translation>
        </message>
        <message>
            <source>No page could be rendered for printing.</source>
            <translation>No page could be rendered for printing.</translation>
        </message>
        <message>
            <source>No printer was given.</source>
            <translation>No printer was given.</translation>
        </message>
        <message>
            <source>Open Directory</source>
            <translation>Open Folder</translation>
        </message>
        <message>
            <source>Open Link</source>
            <translation>Open Link</translation>
        </message>
        <message>
            <source>Open link</source>
            <translation>Open link</translation>
        </message>
        <message>
            <source>Open the real target</source>
            <translation>Open the real target</translation>
        </message>
        <message>
            <source>Page %1 could not be read for printing.</source>
            <translation>Page %1 could not be read for printing.</translation>
        </message>
        <message>
            <source>Please wait for downloading</source>
            <translation>Please wait for the download</translation>
        </message>
        <message>
            <source>Preparing the pages for printing...</source>
            <translation>Preparing the pages for printing...</translation>
        </message>
        <message>
            <source>Print</source>
            <translation>Print</translation>
        </message>
        <message>
            <source>Print Preview</source>
            <translation>Print Preview</translation>
        </message>
        <message>
            <source>Printing was cancelled.</source>
            <translation>Printing was cancelled.</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>Save As</translation>
        </message>
        <message>
            <source>Save Image</source>
            <translation>Save Image</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>Select All</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>Send</translation>
        </message>
        <message>
            <source>Subject:</source>
            <translation>Subject:</translation>
        </message>
        <message>
            <source>The email has been sent via mass single show separately to each recipient</source>
            <translation>The mail was sent separately to each recipient.</translation>
        </message>
        <message>
            <source>The image could not be saved.</source>
            <translation>The image could not be saved.</translation>
        </message>
        <message>
            <source>The mail body could not be loaded. It is shown as soon as it arrives.</source>
            <translation>The mail body could not be loaded. It is shown as soon as it arrives.</translation>
        </message>
        <message>
            <source>The mail body could not be shown.</source>
            <translation>The mail body could not be shown.</translation>
        </message>
        <message>
            <source>The mail could not be exported.</source>
            <translation>The mail could not be exported.</translation>
        </message>
        <message>
            <source>The mail could not be printed to a PDF file.</source>
            <translation>The mail could not be printed to a PDF file.</translation>
        </message>
        <message>
            <source>The mail could not be sent on to the remaining recipients, please try again later</source>
            <translation>The mail could not be sent on to the remaining recipients, please try again later</translation>
        </message>
        <message>
            <source>The page renderer (mutool) was not found; please install mupdf-tools.</source>
            <translation>The page renderer (mutool) was not found; please install mupdf-tools.</translation>
        </message>
        <message>
            <source>The page renderer could not be started: %1</source>
            <translation>The page renderer could not be started: %1</translation>
        </message>
        <message>
            <source>The page renderer failed (exit code %1).</source>
            <translation>The page renderer failed (exit code %1).</translation>
        </message>
        <message>
            <source>The page renderer took too long and was stopped.</source>
            <translation>The page renderer took too long and was stopped.</translation>
        </message>
        <message>
            <source>The printer could not be opened.</source>
            <translation>The printer could not be opened.</translation>
        </message>
        <message>
            <source>The printer refused a new page.</source>
            <translation>The printer refused a new page.</translation>
        </message>
        <message>
            <source>The read receipt could not be sent, please try again later</source>
            <translation>The read receipt could not be sent, please try again later</translation>
        </message>
        <message>
            <source>The sender could not be remembered; the pictures are shown this time.</source>
            <translation>The sender could not be remembered; the pictures are shown this time.</translation>
        </message>
        <message>
            <source>The sender hope to receive your read receipt, send the receipt?</source>
            <translation>The sender asks for a read receipt. Send it?</translation>
        </message>
        <message>
            <source>There is no mail to print.</source>
            <translation>There is no mail to print.</translation>
        </message>
        <message numerus="yes">
            <source>This is a single show a mass E-mail, there are %1 recipient undelivered</source>
            <translation>
                <numerusform>This mail is sent separately to each recipient; %1 recipient has not received it yet.</numerusform>
                <numerusform>This mail is sent separately to each recipient; %1 recipients have not received it yet.</numerusform>
            </translation>
        </message>
        <message>
            <source>This link shows "%1" but leads somewhere else:</source>
            <translation>This link shows "%1" but leads somewhere else:</translation>
        </message>
        <message>
            <source>To:</source>
            <translation>To:</translation>
        </message>
        <message>
            <source>View mail html code</source>
            <translation>View HTML</translation>
        </message>
        <message>
            <source>View mail source code</source>
            <translation>View Source</translation>
        </message>
        <message>
            <source>cp936</source>
            <translation>GBK (cp936)</translation>
        </message>
        <message>
            <source>decode again</source>
            <translation>Decode Again</translation>
        </message>
        <message>
            <source>edit again</source>
            <translation>Edit Again</translation>
        </message>
        <message>
            <source>forward</source>
            <translation>Forward</translation>
        </message>
        <message>
            <source>keepSend</source>
            <translation>Send the Rest</translation>
        </message>
        <message>
            <source>reply</source>
            <translation>Reply</translation>
        </message>
        <message>
            <source>reply all</source>
            <translation>Reply All</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>Note</translation>
        </message>
        <message>
            <source>utf-8</source>
            <translation>UTF-8</translation>
        </message>
    </context>
    <context>
        <name>MailSearchEdit</name>
        <message>
            <source>Search recive box</source>
            <translation>Search inbox</translation>
        </message>
        <message>
            <source>attachment</source>
            <translation>Attachment</translation>
        </message>
        <message>
            <source>date</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>in one day</source>
            <translation>Within a day</translation>
        </message>
        <message>
            <source>in one month</source>
            <translation>Within a month</translation>
        </message>
        <message>
            <source>in one year</source>
            <translation>Within a year</translation>
        </message>
        <message>
            <source>in onw week</source>
            <translation>Within a week</translation>
        </message>
        <message>
            <source>in six month</source>
            <translation>Within six months</translation>
        </message>
        <message>
            <source>in three day</source>
            <translation>Within three days</translation>
        </message>
        <message>
            <source>in two month</source>
            <translation>Within two months</translation>
        </message>
        <message>
            <source>in two week</source>
            <translation>Within two weeks</translation>
        </message>
        <message>
            <source>no limit</source>
            <translation>Any time</translation>
        </message>
        <message>
            <source>recipients</source>
            <translation>To</translation>
        </message>
        <message>
            <source>sender</source>
            <translation>From</translation>
        </message>
        <message>
            <source>subject</source>
            <translation>Subject</translation>
        </message>
        <message>
            <source>text</source>
            <translation>Body</translation>
        </message>
    </context>
    <context>
        <name>MailSubject</name>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>Select All</translation>
        </message>
    </context>
    <context>
        <name>MailToolBar</name>
        <message>
            <source>Accommodation Distribution</source>
            <translation>Filter</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected message? After complete delete mail will not be restored.</source>
            <translation>Delete the selected mail permanently? It cannot be restored.</translation>
        </message>
        <message>
            <source>Completely Delete</source>
            <translation>Delete Permanently</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Create Distribution Rule</source>
            <translation>Create Filter Rule</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Formard</source>
            <translation>Forward</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>Import</translation>
        </message>
        <message>
            <source>Label</source>
            <translation>Label</translation>
        </message>
        <message>
            <source>Manager Rule</source>
            <translation>Manage Rules</translation>
        </message>
        <message>
            <source>Move</source>
            <translation>Move</translation>
        </message>
        <message>
            <source>Non Spam</source>
            <translation>Not Spam</translation>
        </message>
        <message>
            <source>Print Preview</source>
            <translation>Print Preview</translation>
        </message>
        <message>
            <source>Readed/Unreaded</source>
            <translation>Read/Unread</translation>
        </message>
        <message>
            <source>Reply</source>
            <translation>Reply</translation>
        </message>
        <message>
            <source>Reply All</source>
            <translation>Reply All</translation>
        </message>
        <message>
            <source>Reply All(With attachment)</source>
            <translation>Reply All with Attachments</translation>
        </message>
        <message>
            <source>Reply(With attachment)</source>
            <translation>Reply with Attachments</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>Spam</translation>
        </message>
        <message>
            <source>Target Star</source>
            <translation>Star</translation>
        </message>
        <message>
            <source>attackment</source>
            <translation>Attachments</translation>
        </message>
        <message>
            <source>copy to folder</source>
            <translation>Copy to Folder</translation>
        </message>
        <message>
            <source>move to folder</source>
            <translation>Move to Folder</translation>
        </message>
        <message>
            <source>print</source>
            <translation>Print</translation>
        </message>
    </context>
    <context>
        <name>MailWriter</name>
        <message>
            <source>The mail was neither sent nor kept in Drafts: %1. It is only in this window.</source>
            <translation>The mail was neither sent nor kept in Drafts: %1. It is only in this window.</translation>
        </message>
        <message>
            <source>the mail engine did not take it</source>
            <translation>the mail engine did not take it</translation>
        </message>
        <message>
            <source>The mail was not sent: %1.</source>
            <translation>The mail was not sent: %1.</translation>
        </message>
        <message>
            <source>%1 has opened,please close it make sure send mail success!</source>
            <translation>%1 is open in another program. Please close it so that the mail can be sent.</translation>
        </message>
        <message>
            <source>%1 is folder,can't as enclosure.</source>
            <translation>%1 is a folder and cannot be attached.</translation>
        </message>
        <message>
            <source>%1 is no exists</source>
            <translation>%1 does not exist</translation>
        </message>
        <message>
            <source>%1 is no exists,would you continue to send Email?</source>
            <translation>%1 does not exist. Send the mail anyway?</translation>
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
            <translation>Add Attachment</translation>
        </message>
        <message>
            <source>Addresser :</source>
            <translation>From:</translation>
        </message>
        <message>
            <source>Enclosure</source>
            <translation>Attachment</translation>
        </message>
        <message>
            <source>Enclosure :</source>
            <translation>Attachments:</translation>
        </message>
        <message>
            <source>Fw:</source>
            <translation>Fw:</translation>
        </message>
        <message>
            <source>Has requested to read receipt</source>
            <translation>Read receipt requested</translation>
        </message>
        <message>
            <source>Re:</source>
            <translation>Re:</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>Send</translation>
        </message>
        <message>
            <source>Subject :</source>
            <translation>Subject:</translation>
        </message>
        <message>
            <source>Subject is empty,would you continue to send ? </source>
            <translation>The subject is empty. Send anyway?</translation>
        </message>
        <message>
            <source>The draft was not saved: %1</source>
            <translation>The draft was not saved: %1</translation>
        </message>
        <message>
            <source>The mail is kept in Drafts.</source>
            <translation>The mail is kept in Drafts.</translation>
        </message>
        <message>
            <source>It could not be kept in Drafts either: %1. It is only in this window.</source>
            <translation>It could not be kept in Drafts either: %1. It is only in this window.</translation>
        </message>
        <message>
            <source>The email address is Empty</source>
            <translation>No mail address was given.</translation>
        </message>
        <message>
            <source>The mail address %1 is not valid.</source>
            <translation>The mail address %1 is not valid.</translation>
        </message>
        <message>
            <source>The mail is voer %1,would you send continue?</source>
            <translation>The mail is larger than %1. Send anyway?</translation>
        </message>
        <message>
            <source>The size of attachments is voer %1,please use other way to upload.</source>
            <translation>The attachments are larger than %1. Please send them another way.</translation>
        </message>
        <message>
            <source>Your mail mentioned in the attachment,
 but you didn't add attachments. 
 Would you continue to send ? </source>
            <translation>Your mail mentions an attachment,
but none is attached.
Send it anyway?</translation>
        </message>
        <message>
            <source>at %1 save draft</source>
            <translation>Draft saved at %1</translation>
        </message>
        <message>
            <source>ccipient</source>
            <translation>Cc</translation>
        </message>
        <message>
            <source>recipient</source>
            <translation>To</translation>
        </message>
        <message>
            <source>send mail failed, please contact supporter.</source>
            <translation>The mail could not be sent. Please contact support.</translation>
        </message>
        <message>
            <source>sender</source>
            <translation>From</translation>
        </message>
        <message>
            <source>subject</source>
            <translation>Subject</translation>
        </message>
        <message>
            <source>time</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>MailWriterToolBar</name>
        <message>
            <source>Add Attachment</source>
            <translation>Add Attachment</translation>
        </message>
        <message>
            <source>AddBCC</source>
            <translation>Add Bcc</translation>
        </message>
        <message>
            <source>Addresser</source>
            <translation>From</translation>
        </message>
        <message>
            <source>Contacts</source>
            <translation>Contacts</translation>
        </message>
        <message>
            <source>Mass to single</source>
            <translation>Send Separately</translation>
        </message>
        <message>
            <source>Read receipt</source>
            <translation>Read receipt</translation>
        </message>
        <message>
            <source>Save As Draft</source>
            <translation>Save as Draft</translation>
        </message>
    </context>
    <context>
        <name>MailWriterWindow</name>
        <message>
            <source>This mail could not be sent: %1</source>
            <translation>This mail could not be sent: %1</translation>
        </message>
        <message>
            <source>-MailWriter</source>
            <translation> - Write Mail</translation>
        </message>
        <message>
            <source>MailWriter</source>
            <translation>Write Mail</translation>
        </message>
        <message>
            <source>The draft could not be saved: %1</source>
            <translation>The draft could not be saved: %1</translation>
        </message>
        <message>
            <source>The email content had changed,would you want to save?</source>
            <translation>The mail has changed. Save it?</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message numerus="yes">
            <source>%n mail(s) of the older version could not be moved. The log names each and says why. The older version's mail store and message files are kept as they are.</source>
            <translation>
                <numerusform>%n mail of the older version could not be moved. The log names it and says why. The older version's mail store and message files are kept as they are.</numerusform>
                <numerusform>%n mails of the older version could not be moved. The log names each of them and says why. The older version's mail store and message files are kept as they are.</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n row(s) of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</source>
            <translation>
                <numerusform>%n row of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</numerusform>
                <numerusform>%n rows of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</numerusform>
            </translation>
        </message>
        <message>
            <source>Some rows of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</source>
            <translation>Some rows of the older version's folders, rules, labels and labels of mails could not be read; the log names what is damaged.</translation>
        </message>
        <message>
            <source>Every mail of the older version was moved, but its mail store could not be read whole; the log says what was met.</source>
            <translation>Every mail of the older version was moved, but its mail store could not be read whole; the log says what was met.</translation>
        </message>
        <message>
            <source>The older version's mail store and message files are kept as they are.</source>
            <translation>The older version's mail store and message files are kept as they are.</translation>
        </message>
        <message numerus="yes">
            <source>%n IMAP mail(s) of the older version were not moved because their message file is shorter than the older version recorded: a download cut short, or a mail the older version deleted itself. This is no damage; their files are kept.</source>
            <translation>
                <numerusform>%n IMAP mail of the older version was not moved because its message file is shorter than the older version recorded: a download cut short, or a mail the older version deleted itself. This is no damage; its file is kept.</numerusform>
                <numerusform>%n IMAP mails of the older version were not moved because their message files are shorter than the older version recorded: downloads cut short, or mails the older version deleted itself. This is no damage; their files are kept.</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n mail(s) of the older version could not be moved at the last %1 starts, for the same cause.</source>
            <translation>
                <numerusform>%n mail of the older version could not be moved at the last %1 starts, for the same cause.</numerusform>
                <numerusform>%n mails of the older version could not be moved at the last %1 starts, for the same cause.</numerusform>
            </translation>
        </message>
        <message>
            <source>The older version's folders, rules and labels could not be read at the last %1 starts, for the same cause.</source>
            <translation>The older version's folders, rules and labels could not be read at the last %1 starts, for the same cause.</translation>
        </message>
        <message>
            <source>The older mail store could not be opened or read: memory or open files ran short, or the file was away.</source>
            <translation>The older mail store could not be opened or read: memory or open files ran short, or the file was away.</translation>
        </message>
        <message>
            <source>Close programs that use much memory, make sure the file mailDb.fdb is in the data folder, and start Zedo again; the move goes on by itself.</source>
            <translation>Close programs that use much memory, make sure the file mailDb.fdb is in the data folder, and start Zedo again; the move goes on by itself.</translation>
        </message>
        <message>
            <source>The program that reads the older store (cistern) could not be started or stopped answering.</source>
            <translation>The program that reads the older store (cistern) could not be started or stopped answering.</translation>
        </message>
        <message>
            <source>Make sure the program cistern installed with Zedo is in place and may run, and start Zedo again; the move goes on by itself.</source>
            <translation>Make sure the program cistern installed with Zedo is in place and may run, and start Zedo again; the move goes on by itself.</translation>
        </message>
        <message>
            <source>This computer's mail store refused them, for example because the disk is full.</source>
            <translation>This computer's mail store refused them, for example because the disk is full.</translation>
        </message>
        <message>
            <source>Free some disk space and start Zedo again; the move goes on by itself.</source>
            <translation>Free some disk space and start Zedo again; the move goes on by itself.</translation>
        </message>
        <message>
            <source>%1 %2</source>
            <comment>two sentences of one message, one after the other</comment>
            <translation>%1 %2</translation>
        </message>
        <message>
            <source>
 (Nimbo account can not used in lan,please check)</source>
            <translation>
 (Nimbo accounts cannot be used in the LAN, please check)</translation>
        </message>
        <message>
            <source>     %1</source>
            <translation>     %1</translation>
        </message>
        <message>
            <source> mails, a total of </source>
            <translation> mails, </translation>
        </message>
        <message>
            <source>.</source>
            <translation>.</translation>
        </message>
        <message>
            <source>About</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Lock Client</source>
            <translation>Lock Client</translation>
        </message>
        <message>
            <source>Lock code has been removed</source>
            <translation>The lock password has been removed</translation>
        </message>
        <message>
            <source>Manage label</source>
            <translation>Manage Labels</translation>
        </message>
        <message>
            <source>Minimization</source>
            <translation>Minimize</translation>
        </message>
        <message>
            <source>New Label</source>
            <translation>New Label</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Quit</translation>
        </message>
        <message>
            <source>Receive mail fail</source>
            <translation>Receiving mail failed</translation>
        </message>
        <message>
            <source>Show Main Window</source>
            <translation>Show Main Window</translation>
        </message>
        <message>
            <source>That has achiveprocess doing ,are you sure quit? </source>
            <translation>Mail is being archived. Quit anyway?</translation>
        </message>
        <message>
            <source>Unlock Password</source>
            <translation>Unlock Password</translation>
        </message>
        <message>
            <source>You chose </source>
            <translation>You selected </translation>
        </message>
        <message>
            <source>account locked!</source>
            <translation>The account is locked.</translation>
        </message>
        <message>
            <source>capacity have full, should clear data</source>
            <translation>The mailbox is full. Please delete some mail.</translation>
        </message>
        <message>
            <source>delete all labels</source>
            <translation>Remove All Labels</translation>
        </message>
        <message>
            <source>install tips:</source>
            <translation>Installation:</translation>
        </message>
        <message>
            <source>mails archive is stopped.</source>
            <translation>Archiving was stopped.</translation>
        </message>
        <message>
            <source>manage label</source>
            <translation>Manage Labels</translation>
        </message>
        <message>
            <source>new label</source>
            <translation>New Label</translation>
        </message>
        <message>
            <source>offline send email</source>
            <translation>Sent while offline</translation>
        </message>
        <message>
            <source>the new version had downloaded,if you install now?</source>
            <translation>The new version was downloaded. Install it now?</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
        <message>
            <source>unknown error!</source>
            <translation>Unknown error.</translation>
        </message>
    </context>
    <context>
        <name>MonthView</name>
        <message>
            <source>+%1 more</source>
            <translation>and %1 more</translation>
        </message>
    </context>
    <context>
        <name>NewAccountDlg</name>
        <message>
            <source>Account create success</source>
            <translation>The account was created</translation>
        </message>
        <message>
            <source>Check Fail!</source>
            <translation>The check failed.</translation>
        </message>
        <message>
            <source>Checking</source>
            <translation>Checking</translation>
        </message>
        <message>
            <source>Mail Account:</source>
            <translation>Mail address:</translation>
        </message>
        <message>
            <source>Mail Account::</source>
            <translation>Mail address:</translation>
        </message>
        <message>
            <source>Member Mailbox:</source>
            <translation>Member Mailbox:</translation>
        </message>
        <message>
            <source>New Account</source>
            <translation>New Account</translation>
        </message>
        <message>
            <source>Nimbo account can not login in Lan</source>
            <translation>Nimbo accounts cannot log in from the LAN</translation>
        </message>
        <message>
            <source>Personal Mailbox</source>
            <translation>Personal Mailbox</translation>
        </message>
        <message>
            <source>Please fill in an effective email account</source>
            <translation>Please enter a valid mail address</translation>
        </message>
        <message>
            <source>Please write current setting</source>
            <translation>Please enter the server settings</translation>
        </message>
        <message>
            <source>Port number can not be 0!</source>
            <translation>The port cannot be 0.</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>Port:</translation>
        </message>
        <message>
            <source>Public Mailbox</source>
            <translation>Public Mailbox</translation>
        </message>
        <message>
            <source>Public Mailbox::</source>
            <translation>Public mailbox:</translation>
        </message>
        <message>
            <source>RecipientServer:</source>
            <translation>Incoming server:</translation>
        </message>
        <message>
            <source>Return</source>
            <translation>Back</translation>
        </message>
        <message>
            <source>SendingServer:</source>
            <translation>Outgoing server:</translation>
        </message>
        <message>
            <source>Server Type:</source>
            <translation>Server Type:</translation>
        </message>
        <message>
            <source>Should write recipientServer!</source>
            <translation>Please enter the incoming server.</translation>
        </message>
        <message>
            <source>Should write senderServer!</source>
            <translation>Please enter the outgoing server.</translation>
        </message>
        <message>
            <source>The account already exists!</source>
            <translation>The account exists already.</translation>
        </message>
        <message>
            <source>add new account</source>
            <translation>Add Account</translation>
        </message>
        <message>
            <source>create</source>
            <translation>Create</translation>
        </message>
        <message>
            <source>finish</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>manual setting</source>
            <translation>Manual Setup</translation>
        </message>
        <message>
            <source>password:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>sender name:</source>
            <translation>Sender name:</translation>
        </message>
    </context>
    <context>
        <name>NewMailTip</name>
        <message>
            <source>You received</source>
            <translation>You received</translation>
        </message>
        <message numerus="yes">
            <source>emails</source>
            <translation>
                <numerusform>new mail</numerusform>
                <numerusform>new mails</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>NumberSelectionDialog</name>
        <message>
            <source>Collect All</source>
            <translation>Collect all</translation>
        </message>
        <message>
            <source>Collect Mail</source>
            <translation>Collect Mail</translation>
        </message>
        <message>
            <source>Collect Recently</source>
            <translation>Collect the most recent</translation>
        </message>
        <message>
            <source>Do noe Collect</source>
            <translation>Don't collect</translation>
        </message>
        <message numerus="yes">
            <source>In %1,there are %2 mails not received.</source>
            <translation>
                <numerusform>In %1, there is %2 mail not received yet.</numerusform>
                <numerusform>In %1, there are %2 mails not received yet.</numerusform>
            </translation>
        </message>
        <message>
            <source>mails</source>
            <translation>mails</translation>
        </message>
    </context>
    <context>
        <name>OlderMailFlow</name>
        <message>
            <source>Is being collected, please wait!</source>
            <translation>The mail is being downloaded, please wait.</translation>
        </message>
        <message>
            <source>tip</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>OpenWith</name>
        <message>
            <source>"%1" could not be opened with %2.</source>
            <translation>"%1" could not be opened with %2.</translation>
        </message>
        <message>
            <source>"%1" is a program or a script that could harm this computer, so it is not opened. Choose where to save it; open it later only when you trust its sender.</source>
            <translation>"%1" is a program or a script that could harm this computer, so it is not opened. Choose where to save it; open it later only when you trust its sender.</translation>
        </message>
        <message>
            <source>Choose a program</source>
            <translation>Choose a program</translation>
        </message>
        <message>
            <source>Choose a program to open it with?</source>
            <translation>Choose a program to open it with?</translation>
        </message>
        <message>
            <source>No program on this computer is set to open "%1".</source>
            <translation>No program on this computer is set to open "%1".</translation>
        </message>
        <message>
            <source>There is no program on this computer that can open "%1".</source>
            <translation>There is no program on this computer that can open "%1".</translation>
        </message>
        <message>
            <source>The attachment could not be read from the mail.</source>
            <translation>The attachment could not be read from the mail.</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>OrlenMigrate</name>
        <message>
            <source>Being Migration From V2.2 %1/%2</source>
            <translation>Moving mail from version 2.2: %1/%2</translation>
        </message>
        <message>
            <source>Init Migration %1/%2</source>
            <translation>Preparing the migration: %1/%2</translation>
        </message>
        <message>
            <source>Total Migration %1</source>
            <translation>Mails to move: %1</translation>
        </message>
    </context>
    <context>
        <name>PageNavigation</name>
        <message>
            <source>Address Book</source>
            <translation>Address Book</translation>
        </message>
        <message>
            <source>Calendar</source>
            <translation>Calendar</translation>
        </message>
        <message>
            <source>Mail</source>
            <translation>Mail</translation>
        </message>
    </context>
    <context>
        <name>QFileDialog</name>
        <message>
            <source>All files (*)</source>
            <translation>All files (*)</translation>
        </message>
        <message>
            <source>Mail files (*.eml)</source>
            <translation>Mail files (*.eml)</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>;</source>
            <translation>;</translation>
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
            <translation>Account Settings</translation>
        </message>
        <message>
            <source>Archive Folder Export</source>
            <translation>Export Archive Folder</translation>
        </message>
        <message>
            <source>Archive Folder Import</source>
            <translation>Import Archive Folder</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Copy Mail</source>
            <translation>Copy Mail</translation>
        </message>
        <message>
            <source>Del</source>
            <translation>Del</translation>
        </message>
        <message>
            <source>Down</source>
            <translation>Down</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Move Mail</source>
            <translation>Move Mail</translation>
        </message>
        <message>
            <source>New</source>
            <translation>New</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>New Folder</translation>
        </message>
        <message>
            <source>Rename Folder</source>
            <translation>Rename Folder</translation>
        </message>
        <message>
            <source>Select Folder</source>
            <translation>Select Folder</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>System Settings</source>
            <translation>System Settings</translation>
        </message>
        <message>
            <source>Up</source>
            <translation>Up</translation>
        </message>
    </context>
    <context>
        <name>RecipientBars</name>
        <message>
            <source>Addressee</source>
            <translation>To</translation>
        </message>
        <message>
            <source>BCC</source>
            <translation>Bcc</translation>
        </message>
        <message>
            <source>CC</source>
            <translation>Cc</translation>
        </message>
        <message>
            <source>Each recipient see only their E-mail address</source>
            <translation>Each recipient see only their E-mail address</translation>
        </message>
        <message>
            <source>Mass to single</source>
            <translation>Mass to single</translation>
        </message>
    </context>
    <context>
        <name>ReloginDialog</name>
        <message>
            <source>Account:</source>
            <translation>Account:</translation>
        </message>
        <message>
            <source>No password is kept for this account. Enter its password to go on.</source>
            <translation>No password is kept for this account. Enter its password to go on.</translation>
        </message>
        <message>
            <source>Password error</source>
            <translation>Wrong password</translation>
        </message>
        <message>
            <source>Password:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>The server refused the password. Enter the password again to go on.</source>
            <translation>The server refused the password. Enter the password again to go on.</translation>
        </message>
    </context>
    <context>
        <name>RemotePicturesBar</name>
        <message>
            <source>Always for this sender</source>
            <translation>Always for this sender</translation>
        </message>
        <message>
            <source>Remote pictures in this mail were blocked to protect your privacy.</source>
            <translation>Remote pictures in this mail were blocked to protect your privacy.</translation>
        </message>
        <message>
            <source>Show pictures</source>
            <translation>Show pictures</translation>
        </message>
    </context>
    <context>
        <name>RichTextEdit</name>
        <message>
            <source>      &amp;IndentLeft</source>
            <translation>      Decrease &amp;Indent</translation>
        </message>
        <message>
            <source>      &amp;IndentRight</source>
            <translation>      Increase &amp;Indent</translation>
        </message>
        <message>
            <source>      &amp;Left</source>
            <translation>      &amp;Left</translation>
        </message>
        <message>
            <source>      &amp;None</source>
            <translation>      &amp;None</translation>
        </message>
        <message>
            <source>      &amp;Right</source>
            <translation>      &amp;Right</translation>
        </message>
        <message>
            <source>      C&amp;enter</source>
            <translation>      C&amp;enter</translation>
        </message>
        <message>
            <source>      CNDecimal</source>
            <translation>      Chinese Numbers</translation>
        </message>
        <message>
            <source>      CNDecimalBracket</source>
            <translation>      Chinese Numbers in Brackets</translation>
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
            <translation>Bold</translation>
        </message>
        <message>
            <source>Image Files (*.png *.jpg *.bmp)</source>
            <translation>Image Files (*.png *.jpg *.bmp)</translation>
        </message>
        <message>
            <source>Italic</source>
            <translation>Italic</translation>
        </message>
        <message>
            <source>Open Image</source>
            <translation>Open Image</translation>
        </message>
        <message>
            <source>StrikeOut</source>
            <translation>Strikethrough</translation>
        </message>
        <message>
            <source>UnderLine</source>
            <translation>Underline</translation>
        </message>
        <message>
            <source>align</source>
            <translation>Alignment</translation>
        </message>
        <message>
            <source>background_color</source>
            <translation>Background colour</translation>
        </message>
        <message>
            <source>bullet_List</source>
            <translation>Bulleted list</translation>
        </message>
        <message>
            <source>font</source>
            <translation>Font</translation>
        </message>
        <message>
            <source>font_color</source>
            <translation>Text colour</translation>
        </message>
        <message>
            <source>font_size</source>
            <translation>Font size</translation>
        </message>
        <message>
            <source>formatMatch</source>
            <translation>Format painter</translation>
        </message>
        <message>
            <source>insertAnchor</source>
            <translation>Insert link</translation>
        </message>
        <message>
            <source>insertImage</source>
            <translation>Insert image</translation>
        </message>
        <message>
            <source>insertTable</source>
            <translation>Insert table</translation>
        </message>
        <message>
            <source>numberBulletList</source>
            <translation>Numbered list</translation>
        </message>
        <message>
            <source>redo</source>
            <translation>Redo</translation>
        </message>
        <message>
            <source>undo</source>
            <translation>Undo</translation>
        </message>
    </context>
    <context>
        <name>SearchComboBoxItemWget</name>
        <message>
            <source>date</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>time</source>
            <translation>Date</translation>
        </message>
    </context>
    <context>
        <name>SearchEdit</name>
        <message>
            <source>Clear</source>
            <translation>Clear</translation>
        </message>
    </context>
    <context>
        <name>SearchEditItemWget</name>
        <message>
            <source>atta</source>
            <translation>Attachment</translation>
        </message>
        <message>
            <source>email body</source>
            <translation>Body</translation>
        </message>
        <message>
            <source>receive</source>
            <translation>To</translation>
        </message>
        <message>
            <source>search body</source>
            <translation>Body</translation>
        </message>
        <message>
            <source>search theme</source>
            <translation>Subject</translation>
        </message>
        <message>
            <source>send</source>
            <translation>From</translation>
        </message>
        <message>
            <source>theme</source>
            <translation>Subject</translation>
        </message>
    </context>
    <context>
        <name>SearchconditionWget</name>
        <message>
            <source>attr</source>
            <translation>Attachment</translation>
        </message>
        <message>
            <source>content</source>
            <translation>Body</translation>
        </message>
        <message>
            <source>date</source>
            <translation>Date</translation>
        </message>
        <message>
            <source>recive person</source>
            <translation>To</translation>
        </message>
        <message>
            <source>send person</source>
            <translation>From</translation>
        </message>
        <message>
            <source>theme</source>
            <translation>Subject</translation>
        </message>
    </context>
    <context>
        <name>SelArchiveTimeDlg</name>
        <message>
            <source>File Mail</source>
            <translation>File Mail</translation>
        </message>
        <message>
            <source>all</source>
            <translation>All</translation>
        </message>
        <message>
            <source>del mail from server</source>
            <translation>Delete the mail from the server</translation>
        </message>
        <message>
            <source>file mail</source>
            <translation>File Mail</translation>
        </message>
        <message>
            <source>one year ago</source>
            <translation>Older than one year</translation>
        </message>
        <message>
            <source>six months ago</source>
            <translation>Older than six months</translation>
        </message>
        <message>
            <source>three months ago</source>
            <translation>Older than three months</translation>
        </message>
        <message>
            <source>time range:</source>
            <translation>Time range:</translation>
        </message>
        <message>
            <source>tips: you will not saw these mails on web or phone if you delete mails from server</source>
            <translation>Note: once the mail is deleted from the server, you will no longer see it on the web or on your phone</translation>
        </message>
        <message>
            <source>two year ago</source>
            <translation>Older than two years</translation>
        </message>
    </context>
    <context>
        <name>SeniorSearchWget</name>
        <message>
            <source>search condition</source>
            <translation>Search conditions</translation>
        </message>
    </context>
    <context>
        <name>StoreRefusal</name>
        <message>
            <source>the mail store in %1 is damaged or cannot be written</source>
            <translation>the mail store in %1 is damaged or cannot be written</translation>
        </message>
        <message>
            <source>the disk that holds the mail store (%1) is full</source>
            <translation>the disk that holds the mail store (%1) is full</translation>
        </message>
        <message>
            <source>the disk that holds the mail store (%1) is full (%2 free, about %3 needed)</source>
            <translation>the disk that holds the mail store (%1) is full (%2 free, about %3 needed)</translation>
        </message>
        <message>
            <source>New mail for %1 cannot be stored: %2.</source>
            <translation>New mail for %1 cannot be stored: %2.</translation>
        </message>
        <message>
            <source>Free some space on that disk: the mail stays on the server and arrives at the next receive.</source>
            <translation>Free some space on that disk: the mail stays on the server and arrives at the next receive.</translation>
        </message>
        <message>
            <source>The mail stays on the server until the store takes mail again; if it keeps refusing, restore the data folder from a backup. This warning comes again at the next start while the store refuses.</source>
            <translation>The mail stays on the server until the store takes mail again; if it keeps refusing, restore the data folder from a backup. This warning comes again at the next start while the store refuses.</translation>
        </message>
        <message>
            <source>New mail cannot be stored</source>
            <translation>New mail cannot be stored</translation>
        </message>
        <message>
            <source>the mail store did not take it, because %1</source>
            <translation>the mail store did not take it, because %1</translation>
        </message>
        <message>
            <source>The mail store cannot be opened: %1.</source>
            <translation>The mail store cannot be opened: %1.</translation>
        </message>
        <message>
            <source>Free some space on that disk (empty the trash, move or delete large files), then start the program again. Nothing in the mail store was changed: once there is space, it opens as it was.</source>
            <translation>Free some space on that disk (empty the trash, move or delete large files), then start the program again. Nothing in the mail store was changed: once there is space, it opens as it was.</translation>
        </message>
    </context>
    <context>
        <name>SysSettingDialog</name>
        <message>
            <source>Advanced</source>
            <translation>Advanced</translation>
        </message>
        <message>
            <source>Advanced:</source>
            <translation>Advanced:</translation>
        </message>
        <message>
            <source>Automatic reply reference the original message</source>
            <translation>Quote the original message when replying</translation>
        </message>
        <message>
            <source>Change Lock Pwd</source>
            <translation>Change Lock Password</translation>
        </message>
        <message>
            <source>Close the main window:</source>
            <translation>Close the main window:</translation>
        </message>
        <message>
            <source>Convention</source>
            <translation>General</translation>
        </message>
        <message>
            <source>Convention:</source>
            <translation>General:</translation>
        </message>
        <message>
            <source>Corvel Email Notifier:</source>
            <translation>New mail notification:</translation>
        </message>
        <message>
            <source>Every</source>
            <translation>Every</translation>
        </message>
        <message>
            <source>Font:</source>
            <translation>Font:</translation>
        </message>
        <message>
            <source>Lock code has been removed</source>
            <translation>The lock password has been removed</translation>
        </message>
        <message>
            <source>MinimzieToTray:</source>
            <translation>Minimize to the tray:</translation>
        </message>
        <message>
            <source>One word per line</source>
            <translation>One word per line</translation>
        </message>
        <message>
            <source>Play Sound</source>
            <translation>Play a sound</translation>
        </message>
        <message>
            <source>Popup window to remind</source>
            <translation>Show a popup window</translation>
        </message>
        <message>
            <source>PowerBoot</source>
            <translation>Start with the session</translation>
        </message>
        <message>
            <source>Program Settings:</source>
            <translation>Program settings:</translation>
        </message>
        <message>
            <source>Reply/forward prefix:</source>
            <translation>Reply/forward prefix:</translation>
        </message>
        <message>
            <source>Reply/forward:</source>
            <translation>Reply/forward:</translation>
        </message>
        <message>
            <source>Restore Defaults</source>
            <translation>Restore Defaults</translation>
        </message>
        <message>
            <source>Save:</source>
            <translation>Save:</translation>
        </message>
        <message>
            <source>Sensitive words:</source>
            <translation>Sensitive words:</translation>
        </message>
        <message>
            <source>Set to the default email client</source>
            <translation>Make it the default mail client</translation>
        </message>
        <message>
            <source>Signature</source>
            <translation>Signature</translation>
        </message>
        <message>
            <source>Signature:</source>
            <translation>Signature:</translation>
        </message>
        <message>
            <source>Start the password lock to lock in the client</source>
            <translation>Use a password lock to lock the client</translation>
        </message>
        <message>
            <source>System Settings</source>
            <translation>System Settings</translation>
        </message>
        <message>
            <source>The default mail program could not be set.</source>
            <translation>The default mail program could not be set.</translation>
        </message>
        <message>
            <source>The start with the session could not be changed.</source>
            <translation>The start with the session could not be changed.</translation>
        </message>
        <message>
            <source>To enable the signature</source>
            <translation>Use the signature</translation>
        </message>
        <message>
            <source>Write</source>
            <translation>Write</translation>
        </message>
        <message>
            <source>Write:</source>
            <translation>Write:</translation>
        </message>
        <message>
            <source>Writing style:</source>
            <translation>Writing style:</translation>
        </message>
        <message>
            <source>exit program:</source>
            <translation>Exit the program:</translation>
        </message>
        <message>
            <source>minutes automatically save draft</source>
            <translation>minutes, save the draft automatically</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>TitleBar</name>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Folder</source>
            <translation>Folder</translation>
        </message>
        <message>
            <source>Maximize</source>
            <translation>Maximize</translation>
        </message>
        <message>
            <source>Menu</source>
            <translation>Menu</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>Minimize</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>Start</translation>
        </message>
        <message>
            <source>View</source>
            <translation>View</translation>
        </message>
    </context>
    <context>
        <name>ToolBar</name>
        <message>
            <source>Accommodation Distribution</source>
            <translation>Filter</translation>
        </message>
        <message>
            <source>Account Settings</source>
            <translation>Account Settings</translation>
        </message>
        <message>
            <source>Attachments</source>
            <translation>Attachments</translation>
        </message>
        <message>
            <source>Completely Delete</source>
            <translation>Delete Permanently</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>Create Distribution Rule</source>
            <translation>Create Filter Rule</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>File Mail</source>
            <translation>File Mail</translation>
        </message>
        <message>
            <source>Forward</source>
            <translation>Forward</translation>
        </message>
        <message>
            <source>Label</source>
            <translation>Label</translation>
        </message>
        <message>
            <source>Left Right</source>
            <translation>Side by Side</translation>
        </message>
        <message>
            <source>List Above the Reader</source>
            <translation>List Above the Reader</translation>
        </message>
        <message>
            <source>List Beside the Reader</source>
            <translation>List Beside the Reader</translation>
        </message>
        <message>
            <source>Manager Rule</source>
            <translation>Manage Rules</translation>
        </message>
        <message>
            <source>Move</source>
            <translation>Move</translation>
        </message>
        <message>
            <source>New folder</source>
            <translation>New Folder</translation>
        </message>
        <message>
            <source>Readed/Unreaded</source>
            <translation>Read/Unread</translation>
        </message>
        <message>
            <source>Reading Pane</source>
            <translation>Reading Pane</translation>
        </message>
        <message>
            <source>Receive Mail</source>
            <translation>Receive Mail</translation>
        </message>
        <message>
            <source>Receive for all accounts</source>
            <translation>Receive for All Accounts</translation>
        </message>
        <message>
            <source>Reply</source>
            <translation>Reply</translation>
        </message>
        <message>
            <source>Reply All</source>
            <translation>Reply All</translation>
        </message>
        <message>
            <source>Reply All(With attachment)</source>
            <translation>Reply All with Attachments</translation>
        </message>
        <message>
            <source>Reply(With attachment)</source>
            <translation>Reply with Attachments</translation>
        </message>
        <message>
            <source>Spam</source>
            <translation>Spam</translation>
        </message>
        <message>
            <source>System Settings</source>
            <translation>System Settings</translation>
        </message>
        <message>
            <source>Target Star</source>
            <translation>Star</translation>
        </message>
        <message>
            <source>The attachments of all mail</source>
            <translation>Attachments of All Mail</translation>
        </message>
        <message>
            <source>View</source>
            <translation>View</translation>
        </message>
        <message>
            <source>Write Mail</source>
            <translation>Write Mail</translation>
        </message>
        <message>
            <source>about</source>
            <translation>About</translation>
        </message>
        <message>
            <source>add account</source>
            <translation>Add Account</translation>
        </message>
        <message>
            <source>all mark readed</source>
            <translation>Mark All as Read</translation>
        </message>
        <message>
            <source>backup emails to local</source>
            <translation>Back Up Mail Locally</translation>
        </message>
        <message>
            <source>check update</source>
            <translation>Check for Updates</translation>
        </message>
        <message>
            <source>delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>export mail</source>
            <translation>Export Mail</translation>
        </message>
        <message>
            <source>export udisk</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>import mail</source>
            <translation>Import Mail</translation>
        </message>
        <message>
            <source>install the program and mail onto a removable drive</source>
            <translation>Install the program and mail onto a removable drive</translation>
        </message>
        <message>
            <source>install udisk</source>
            <translation>Install</translation>
        </message>
        <message>
            <source>new window open</source>
            <translation>Open in New Window</translation>
        </message>
        <message>
            <source>now havn't Nimbo mail account</source>
            <translation>There is no account that can go onto a portable drive yet.</translation>
        </message>
        <message>
            <source>only install udisk</source>
            <translation>Install the Program Only</translation>
        </message>
        <message>
            <source>only list</source>
            <translation>List Only</translation>
        </message>
        <message>
            <source>rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
        <message>
            <source>up down layout</source>
            <translation>Top and Bottom</translation>
        </message>
    </context>
    <context>
        <name>TransportMessages</name>
        <message>
            <source>Sending mail from %1 failed: the server %2 refused the mail or one of its recipients for good.</source>
            <translation>Sending mail from %1 failed: the server %2 refused the mail or one of its recipients for good.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 from the server %2 failed: the mail store did not take it (a full disk or a damaged store).</source>
            <translation>Receiving mail for %1 from the server %2 failed: the mail store did not take it (a full disk or a damaged store).</translation>
        </message>
        <message numerus="yes">
            <source>Not received: the folder(s) %1. The other folders received their mail.</source>
            <translation>
                <numerusform>Not received: the folder %1. The other folders received their mail.</numerusform>
                <numerusform>Not received: the folders %1. The other folders received their mail.</numerusform>
            </translation>
        </message>
        <message>
            <source>The mail is kept in Drafts and is sent again at the next start or when the network comes back.</source>
            <translation>The mail is kept in Drafts and is sent again at the next start or when the network comes back.</translation>
        </message>
        <message>
            <source>The mail is kept in Drafts and is not sent again by itself: correct it there and send it again.</source>
            <translation>The mail is kept in Drafts and is not sent again by itself: correct it there and send it again.</translation>
        </message>
        <message>
            <source>The mail "%2" from %1 was sent. It stays in Drafts, as the account's Sent folder is not known here: do not send it again.</source>
            <translation>The mail "%2" from %1 was sent. It stays in Drafts, as the account's Sent folder is not known here: do not send it again.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: a folder or message is missing on the server %2.</source>
            <translation>Receiving mail for %1 failed: a folder or message is missing on the server %2.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: no receiving server is set. Enter it in the account settings.</source>
            <translation>Receiving mail for %1 failed: no receiving server is set. Enter it in the account settings.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: no secure connection to the server %2 could be made.</source>
            <translation>Receiving mail for %1 failed: no secure connection to the server %2 could be made.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the certificate of the server %2 is not trusted.</source>
            <translation>Receiving mail for %1 failed: the certificate of the server %2 is not trusted.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the connection to the server %2 was lost.</source>
            <translation>Receiving mail for %1 failed: the connection to the server %2 was lost.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 could not be reached.</source>
            <translation>Receiving mail for %1 failed: the server %2 could not be reached.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 did not answer in time.</source>
            <translation>Receiving mail for %1 failed: the server %2 did not answer in time.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 answered without all of a folder's messages. Nothing was removed; the folder is read again at the next receive.</source>
            <translation>Receiving mail for %1 failed: the server %2 answered without all of a folder's messages. Nothing was removed; the folder is read again at the next receive.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 answered without all of a folder's messages.</source>
            <translation>The account %1 could not be checked: the server %2 answered without all of a folder's messages.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 gave an answer that could not be understood.</source>
            <translation>Receiving mail for %1 failed: the server %2 gave an answer that could not be understood.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 refused a request.</source>
            <translation>Receiving mail for %1 failed: the server %2 refused a request.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server %2 refused the user name or password.</source>
            <translation>Receiving mail for %1 failed: the server %2 refused the user name or password.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 failed: the server name %2 is not known. Check it in the account settings.</source>
            <translation>Receiving mail for %1 failed: the server name %2 is not known. Check it in the account settings.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 from the server %2 failed.</source>
            <translation>Receiving mail for %1 from the server %2 failed.</translation>
        </message>
        <message>
            <source>Receiving mail for %1 from the server %2 failed: the account's settings cannot be used as they are.</source>
            <translation>Receiving mail for %1 from the server %2 failed: the account's settings cannot be used as they are.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: no secure connection to the server %2 could be made.</source>
            <translation>Sending mail from %1 failed: no secure connection to the server %2 could be made.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: no sending server is set. Enter it in the account settings.</source>
            <translation>Sending mail from %1 failed: no sending server is set. Enter it in the account settings.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the certificate of the server %2 is not trusted.</source>
            <translation>Sending mail from %1 failed: the certificate of the server %2 is not trusted.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the connection to the server %2 was lost.</source>
            <translation>Sending mail from %1 failed: the connection to the server %2 was lost.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 could not be reached.</source>
            <translation>Sending mail from %1 failed: the server %2 could not be reached.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 did not answer in time.</source>
            <translation>Sending mail from %1 failed: the server %2 did not answer in time.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 does not know a folder it needs.</source>
            <translation>Sending mail from %1 failed: the server %2 does not know a folder it needs.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 gave an answer that could not be understood.</source>
            <translation>Sending mail from %1 failed: the server %2 gave an answer that could not be understood.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 refused the mail or one of its recipients.</source>
            <translation>Sending mail from %1 failed: the server %2 refused the mail or one of its recipients.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server %2 refused the user name or password.</source>
            <translation>Sending mail from %1 failed: the server %2 refused the user name or password.</translation>
        </message>
        <message>
            <source>Sending mail from %1 failed: the server name %2 is not known. Check it in the account settings.</source>
            <translation>Sending mail from %1 failed: the server name %2 is not known. Check it in the account settings.</translation>
        </message>
        <message>
            <source>Sending mail from %1 through the server %2 failed.</source>
            <translation>Sending mail from %1 through the server %2 failed.</translation>
        </message>
        <message>
            <source>Sending mail from %1 through the server %2 failed: a recipient or the sender address is not valid.</source>
            <translation>Sending mail from %1 through the server %2 failed: a recipient or the sender address is not valid.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked with the server %2.</source>
            <translation>The account %1 could not be checked with the server %2.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked with the server %2: its settings cannot be used as they are.</source>
            <translation>The account %1 could not be checked with the server %2: its settings cannot be used as they are.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: a folder is missing on the server %2.</source>
            <translation>The account %1 could not be checked: a folder is missing on the server %2.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: no secure connection to the server %2 could be made.</source>
            <translation>The account %1 could not be checked: no secure connection to the server %2 could be made.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the certificate of the server %2 is not trusted.</source>
            <translation>The account %1 could not be checked: the certificate of the server %2 is not trusted.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the connection to the server %2 was lost.</source>
            <translation>The account %1 could not be checked: the connection to the server %2 was lost.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the receiving and the sending server must both be given.</source>
            <translation>The account %1 could not be checked: the receiving and the sending server must both be given.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 could not be reached.</source>
            <translation>The account %1 could not be checked: the server %2 could not be reached.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 did not answer in time.</source>
            <translation>The account %1 could not be checked: the server %2 did not answer in time.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 gave an answer that could not be understood.</source>
            <translation>The account %1 could not be checked: the server %2 gave an answer that could not be understood.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 refused a request.</source>
            <translation>The account %1 could not be checked: the server %2 refused a request.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server %2 refused the user name or password.</source>
            <translation>The account %1 could not be checked: the server %2 refused the user name or password.</translation>
        </message>
        <message>
            <source>The account %1 could not be checked: the server name %2 is not known.</source>
            <translation>The account %1 could not be checked: the server name %2 is not known.</translation>
        </message>
        <message>
            <source>The check of the account %1 with the server %2 was stopped.</source>
            <translation>The check of the account %1 with the server %2 was stopped.</translation>
        </message>
        <message>
            <source>The mail from %1 did not reach every recipient:
%2</source>
            <translation>The mail from %1 did not reach every recipient:
%2</translation>
        </message>
    </context>
    <context>
        <name>UDiskAutoLoginDialog</name>
        <message>
            <source>login</source>
            <translation>Log In</translation>
        </message>
        <message>
            <source>release this computer</source>
            <translation>Forget This Computer</translation>
        </message>
    </context>
    <context>
        <name>UDiskCapacityDialog</name>
        <message>
            <source>capacity shortage</source>
            <translation> (not enough space)</translation>
        </message>
        <message>
            <source>count cloud data</source>
            <translation>Counting the mail to copy...</translation>
        </message>
        <message>
            <source>count wrong</source>
            <translation>The mail could not be counted.</translation>
        </message>
        <message>
            <source>free sizee</source>
            <translation>Free: </translation>
        </message>
        <message>
            <source>inline sync</source>
            <translation>Sync</translation>
        </message>
        <message>
            <source>sync data num:%1</source>
            <translation>Mails to sync: %1</translation>
        </message>
        <message>
            <source>sync now</source>
            <translation>Sync Now</translation>
        </message>
        <message>
            <source>total size</source>
            <translation>Needed: </translation>
        </message>
    </context>
    <context>
        <name>UDiskDloadCopyFile</name>
        <message>
            <source>2.install udisk</source>
            <translation>2. Install</translation>
        </message>
        <message>
            <source>NimboRAdud</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>RozavUDido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>Rozavudido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>Do you want to stop the installation?</translation>
        </message>
        <message>
            <source>kept copy with mail %1 %2</source>
            <translation>An older copy on the drive held %1 mail(s) that this computer does not have. It was not removed: it is kept on the drive as the folder %2.</translation>
        </message>
        <message>
            <source>backup or override udisk failed.</source>
            <translation>The copy already on the drive could not be moved aside.</translation>
        </message>
        <message>
            <source>cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>close and open</source>
            <translation>Close and Open the Copy</translation>
        </message>
        <message>
            <source>copy finished</source>
            <translation>Copied</translation>
        </message>
        <message>
            <source>copying</source>
            <translation>Copying</translation>
        </message>
        <message>
            <source>current status:</source>
            <translation>Status: </translation>
        </message>
        <message>
            <source>current status:install failed(not enough free space on the udisk)</source>
            <translation>Status: failed (not enough free space on the drive)</translation>
        </message>
        <message>
            <source>current status:install failed(udisk full)</source>
            <translation>Status: failed (the drive is full)</translation>
        </message>
        <message>
            <source>current status:install failed(udisk removed)</source>
            <translation>Status: failed (the drive was removed)</translation>
        </message>
        <message>
            <source>current status:install failed(not every mail could be copied whole; the udisk was left as it was)</source>
            <translation>Status: failed (some mail could not be copied whole; the drive is unchanged)</translation>
        </message>
        <message>
            <source>current status:install success</source>
            <translation>Status: installed</translation>
        </message>
        <message>
            <source>download finished</source>
            <translation>Downloaded</translation>
        </message>
        <message>
            <source>downloading</source>
            <translation>Downloading</translation>
        </message>
        <message>
            <source>finish</source>
            <translation>Finish</translation>
        </message>
        <message>
            <source>install failed</source>
            <translation>Installation failed</translation>
        </message>
        <message>
            <source>install udisk</source>
            <translation>Installing </translation>
        </message>
        <message>
            <source>jump</source>
            <translation>Skip</translation>
        </message>
        <message numerus="yes">
            <source>jump %1 feng download</source>
            <translation>
                <numerusform>%1 mail not downloaded</numerusform>
                <numerusform>%1 mails not downloaded</numerusform>
            </translation>
        </message>
        <message>
            <source>return</source>
            <translation>Start Again</translation>
        </message>
        <message>
            <source>the drive could not be bound to the account</source>
            <translation>The drive could not be bound to the account</translation>
        </message>
    </context>
    <context>
        <name>UDiskDownloadWget</name>
        <message>
            <source>Rozavudido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>download mail content</source>
            <translation>Downloading mail </translation>
        </message>
        <message>
            <source>download speed</source>
            <translation>Speed</translation>
        </message>
        <message>
            <source>download speed </source>
            <translation>Speed </translation>
        </message>
    </context>
    <context>
        <name>UDiskInstallWget</name>
        <message>
            <source>RozavUDido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>Rozavudido user deal</source>
            <translation>User Agreement</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>Do you want to stop the installation?</translation>
        </message>
        <message>
            <source>cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>have read and agreen</source>
            <translation>I have read and agree</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>Next</translation>
        </message>
    </context>
    <context>
        <name>UDiskLoginDialog</name>
        <message>
            <source>Rozavudido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>forget password</source>
            <translation>Forgot Password?</translation>
        </message>
        <message>
            <source>login</source>
            <translation>Log In</translation>
        </message>
        <message>
            <source>login failed</source>
            <translation>Login failed</translation>
        </message>
        <message>
            <source>passwd not empty</source>
            <translation>Enter the password</translation>
        </message>
        <message>
            <source>password is wrong</source>
            <translation>Wrong password</translation>
        </message>
        <message>
            <source>remeber password</source>
            <translation>Remember</translation>
        </message>
    </context>
    <context>
        <name>UDiskPasswdWrongDialog</name>
        <message>
            <source>dear user, you mail %1 password is wrong</source>
            <translation>The password of %1 is wrong.</translation>
        </message>
        <message>
            <source>not modify password</source>
            <translation>Changed it elsewhere?</translation>
        </message>
        <message>
            <source>search password</source>
            <translation>Reset Password</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>UDiskSelectListDelegate</name>
        <message numerus="yes">
            <source>       (%1feng)</source>
            <translation>
                <numerusform>       (%1 mail)</numerusform>
                <numerusform>       (%1 mails)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>UDiskSelectListModel</name>
        <message>
            <source>/total capacity%1</source>
            <translation> / total %1</translation>
        </message>
        <message>
            <source>free capacity%1</source>
            <translation>  free %1</translation>
        </message>
    </context>
    <context>
        <name>UDiskSelectUserList</name>
        <message>
            <source>RozavUDido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>Rozavudido</source>
            <translation>Portable Drive</translation>
        </message>
        <message>
            <source>are you sure quit install</source>
            <translation>Do you want to stop the installation?</translation>
        </message>
        <message>
            <source>date range</source>
            <translation>Mail of the</translation>
        </message>
        <message>
            <source>disable to install</source>
            <translation>No mail in this range</translation>
        </message>
        <message>
            <source>last step</source>
            <translation>Back</translation>
        </message>
        <message>
            <source>mail account:</source>
            <translation>Accounts:</translation>
        </message>
        <message>
            <source>near one day</source>
            <translation>last day</translation>
        </message>
        <message>
            <source>near seven day</source>
            <translation>last 7 days</translation>
        </message>
        <message>
            <source>near thirting day</source>
            <translation>last 30 days</translation>
        </message>
        <message>
            <source>next step</source>
            <translation>Next</translation>
        </message>
        <message>
            <source>please select account</source>
            <translation>Choose an account</translation>
        </message>
    </context>
    <context>
        <name>UDiskSendAllDialog</name>
        <message>
            <source>No Remind</source>
            <translation>Do not ask again</translation>
        </message>
        <message numerus="yes">
            <source>send %1 all mail</source>
            <translation>
                <numerusform>%1 mail could not be sent while offline. Send it now?</numerusform>
                <numerusform>%1 mails could not be sent while offline. Send them now?</numerusform>
            </translation>
        </message>
        <message>
            <source>send all</source>
            <translation>Send All</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>UDiskWizard</name>
        <message>
            <source>current off line</source>
            <translation>You are offline: mail already here is copied, nothing is downloaded.</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
    </context>
    <context>
        <name>UdishTitleBar</name>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>Minimize</translation>
        </message>
    </context>
    <context>
        <name>UdiskToolBar</name>
        <message>
            <source>close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>install udisk</source>
            <translation>3. Install</translation>
        </message>
        <message>
            <source>select account</source>
            <translation>2. Accounts</translation>
        </message>
        <message>
            <source>select udisk</source>
            <translation>1. Drive</translation>
        </message>
    </context>
    <context>
        <name>UpdateCapacity</name>
        <message>
            <source>A new version of the program is ready.</source>
            <translation>A new version of the program is ready.</translation>
        </message>
        <message>
            <source>new version</source>
            <translation>New version</translation>
        </message>
        <message>
            <source>update later</source>
            <translation>Later</translation>
        </message>
        <message>
            <source>update mail</source>
            <translation>Update</translation>
        </message>
        <message>
            <source>update now</source>
            <translation>Update Now</translation>
        </message>
    </context>
    <context>
        <name>UpdateTipsDlg</name>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>detection update</source>
            <translation>Check for Updates</translation>
        </message>
        <message>
            <source>ten mins later</source>
            <translation>In ten minutes</translation>
        </message>
        <message>
            <source>the newest verion %1</source>
            <translation>The newest version is %1</translation>
        </message>
        <message>
            <source>update at %1 later</source>
            <translation>Updating in %1 s</translation>
        </message>
        <message>
            <source>update now</source>
            <translation>Update Now</translation>
        </message>
        <message>
            <source>your client had new version,recommend update!</source>
            <translation>A new version is available. Updating is recommended.</translation>
        </message>
        <message>
            <source>your client had some problems,will be affect the normal usage ,recommend update!</source>
            <translation>This version has problems that affect normal use. Please update.</translation>
        </message>
        <message>
            <source>your client will be update,please wait!</source>
            <translation>The program is being updated, please wait.</translation>
        </message>
    </context>
    <context>
        <name>UserSetDlg</name>
        <message>
            <source>Add</source>
            <translation>Add</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Apply</translation>
        </message>
        <message>
            <source>Auto Receive History Mails</source>
            <translation>Auto Receive History Mails</translation>
        </message>
        <message>
            <source>Auto Save to Sender Folder</source>
            <translation>Save sent mail to the Sent folder</translation>
        </message>
        <message>
            <source>BaseSet</source>
            <translation>General</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Check Fail!</source>
            <translation>The check failed.</translation>
        </message>
        <message>
            <source>Checking</source>
            <translation>Checking</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>Delete Account</source>
            <translation>Delete Account</translation>
        </message>
        <message>
            <source>Do you want to delete </source>
            <translation>Do you want to delete </translation>
        </message>
        <message>
            <source>Do you want to delete account "%1" ?</source>
            <translation>Do you want to delete the account "%1"?</translation>
        </message>
        <message>
            <source>Down</source>
            <translation>Down</translation>
        </message>
        <message>
            <source>Email is always request read receipt</source>
            <translation>Always request a read receipt</translation>
        </message>
        <message>
            <source>Every</source>
            <translation>Every</translation>
        </message>
        <message>
            <source>Local mail in your account will be permanently deleted (messages on the server will not be affected).</source>
            <translation>The local mail of this account will be deleted permanently (the mail on the server is not affected).</translation>
        </message>
        <message>
            <source>Mail Account:</source>
            <translation>Mail address:</translation>
        </message>
        <message>
            <source>Member Mailbox:</source>
            <translation>Member Mailbox:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Port number can not be 0!</source>
            <translation>The port cannot be 0.</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>Port:</translation>
        </message>
        <message>
            <source>Public Mailbox:</source>
            <translation>Public mailbox:</translation>
        </message>
        <message>
            <source>Recipient Server</source>
            <translation>Incoming Server</translation>
        </message>
        <message>
            <source>Sender Server</source>
            <translation>Outgoing Server</translation>
        </message>
        <message>
            <source>Server Type:</source>
            <translation>Server Type:</translation>
        </message>
        <message>
            <source>ServerSet</source>
            <translation>Servers</translation>
        </message>
        <message>
            <source>Should write Port!</source>
            <translation>Please enter the port.</translation>
        </message>
        <message>
            <source>Should write recipientServer!</source>
            <translation>Please enter the incoming server.</translation>
        </message>
        <message>
            <source>Should write senderServer!</source>
            <translation>Please enter the outgoing server.</translation>
        </message>
        <message>
            <source>The account could not be stored.</source>
            <translation>The account could not be stored.</translation>
        </message>
        <message>
            <source>Up</source>
            <translation>Up</translation>
        </message>
        <message>
            <source>account set</source>
            <translation>Account Settings</translation>
        </message>
        <message>
            <source>add new account</source>
            <translation>Add Account</translation>
        </message>
        <message>
            <source>display name:</source>
            <translation>Display name:</translation>
        </message>
        <message>
            <source>mail account:</source>
            <translation>Mail address:</translation>
        </message>
        <message>
            <source>minutes Regular mail</source>
            <translation>minutes, check for new mail</translation>
        </message>
        <message>
            <source>password:</source>
            <translation>Password:</translation>
        </message>
        <message>
            <source>sender name:</source>
            <translation>Sender name:</translation>
        </message>
    </context>
    <context>
        <name>WContactInfoDialog</name>
        <message>
            <source>Add to Address Book</source>
            <translation>Add to Address Book</translation>
        </message>
        <message>
            <source>Contact</source>
            <translation>Contact</translation>
        </message>
        <message>
            <source>Edit Contact</source>
            <translation>Edit Contact</translation>
        </message>
        <message>
            <source>In your address book</source>
            <translation>In your address book</translation>
        </message>
        <message>
            <source>In your address book, groups: %1</source>
            <translation>In your address book, groups: %1</translation>
        </message>
        <message>
            <source>Not in your address book</source>
            <translation>Not in your address book</translation>
        </message>
        <message>
            <source>Write Mail</source>
            <translation>Write Mail</translation>
        </message>
    </context>
    <context>
        <name>WSelectContactDialog</name>
        <message>
            <source>%1 (group of %2)</source>
            <translation>%1 (group of %2)</translation>
        </message>
        <message>
            <source>Add -&gt;</source>
            <translation>Add -&gt;</translation>
        </message>
        <message>
            <source>Bcc -&gt;</source>
            <translation>Bcc -&gt;</translation>
        </message>
        <message>
            <source>Cc -&gt;</source>
            <translation>Cc -&gt;</translation>
        </message>
        <message>
            <source>Remove</source>
            <translation>Remove</translation>
        </message>
        <message>
            <source>Search contacts</source>
            <translation>Search contacts</translation>
        </message>
        <message>
            <source>Select contacts</source>
            <translation>Select contacts</translation>
        </message>
        <message>
            <source>To -&gt;</source>
            <translation>To -&gt;</translation>
        </message>
    </context>
    <context>
        <name>Work</name>
        <message numerus="yes">
            <source>&lt;html&gt;&lt;span&gt;fail&lt;/span&gt;&lt;font color='#ff0000'&gt;%1&lt;/font&gt;&lt;span&gt;mails&lt;/span&gt;&lt;/html&gt;</source>
            <translation>
                <numerusform>&lt;html&gt;&lt;span&gt;Failed: &lt;/span&gt;&lt;font color='#ff0000'&gt;%1&lt;/font&gt;&lt;span&gt; mail&lt;/span&gt;&lt;/html&gt;</numerusform>
                <numerusform>&lt;html&gt;&lt;span&gt;Failed: &lt;/span&gt;&lt;font color='#ff0000'&gt;%1&lt;/font&gt;&lt;span&gt; mails&lt;/span&gt;&lt;/html&gt;</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>Archiving finished: %n mail(s) archived.</source>
            <translation>
                <numerusform>Archiving finished: %n mail archived.</numerusform>
                <numerusform>Archiving finished: %n mails archived.</numerusform>
            </translation>
        </message>
        <message>
            <source>FileMailing-%1</source>
            <translation>Archiving - %1</translation>
        </message>
        <message>
            <source>detail</source>
            <translation>Details</translation>
        </message>
        <message>
            <source>work status</source>
            <translation>Tasks</translation>
        </message>
    </context>
    <context>
        <name>WorkDelegate</name>
        <message>
            <source> failed)</source>
            <translation> failed)</translation>
        </message>
        <message numerus="yes">
            <source> mails)</source>
            <translation>
                <numerusform> mail)</numerusform>
                <numerusform> mails)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> mails, </source>
            <translation>
                <numerusform> mail, </numerusform>
                <numerusform> mails, </numerusform>
            </translation>
        </message>
        <message>
            <source>Archiving (</source>
            <translation>Archiving (</translation>
        </message>
        <message>
            <source>Archiving paused (</source>
            <translation>Archiving paused (</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Continue</translation>
        </message>
        <message>
            <source>Details</source>
            <translation>Details</translation>
        </message>
        <message>
            <source>Pause</source>
            <translation>Pause</translation>
        </message>
        <message>
            <source>Pausing (</source>
            <translation>Pausing (</translation>
        </message>
    </context>
    <context>
        <name>WorkModel</name>
        <message>
            <source>Account</source>
            <translation>Account</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
    </context>
    <context>
        <name>WorkTitleBar</name>
        <message>
            <source>Check the network again</source>
            <translation>Check the network again</translation>
        </message>
        <message>
            <source>LAN</source>
            <translation>LAN</translation>
        </message>
        <message>
            <source>Mailbox capacity of server</source>
            <translation>Mailbox size on the server</translation>
        </message>
        <message>
            <source>Mailbox capacity: %1 / %2</source>
            <translation>Mailbox size: %1 / %2</translation>
        </message>
        <message>
            <source>NETWORK_CHECKING</source>
            <translation>Checking the network...</translation>
        </message>
        <message>
            <source>WAN</source>
            <translation>Internet</translation>
        </message>
        <message>
            <source>network error</source>
            <translation>Network error</translation>
        </message>
        <message>
            <source>network reseting</source>
            <translation>Resetting the network</translation>
        </message>
        <message>
            <source>work status</source>
            <translation>Tasks</translation>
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
            <translation>The mail store is damaged: part of it could not be read. Nothing was removed from it.</translation>
        </message>
        <message numerus="yes">
            <source>%n mail(s) could be read and are shown.</source>
            <translation>
                <numerusform>%n mail could be read and is shown.</numerusform>
                <numerusform>%n mails could be read and are shown.</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n message file(s) of mail that could not be read are kept as they are in "%1".</source>
            <translation>
                <numerusform>%n message file of mail that could not be read is kept as it is in "%1".</numerusform>
                <numerusform>%n message files of mail that could not be read are kept as they are in "%1".</numerusform>
            </translation>
        </message>
        <message>
            <source>Some folders could not be read.</source>
            <translation>Some folders could not be read.</translation>
        </message>
        <message numerus="yes">
            <source>%n message file(s) in "%1" belong to no mail of the mail store: the store is older than its files (it was put back from a backup, copied without its log file, or a power cut lost its last changes). The files are kept as they are; nothing was removed.</source>
            <translation>
                <numerusform>%n message file in "%1" belongs to no mail of the mail store: the store is older than its files (it was put back from a backup, copied without its log file, or a power cut lost its last changes). The file is kept as it is; nothing was removed.</numerusform>
                <numerusform>%n message files in "%1" belong to no mail of the mail store: the store is older than its files (it was put back from a backup, copied without its log file, or a power cut lost its last changes). The files are kept as they are; nothing was removed.</numerusform>
            </translation>
        </message>
        <message>
            <source>What you can do: keep the data folder "%1" as it is. If you have a newer backup of it, quit the program and put that backup back. You can also copy these files elsewhere and import them as mail files.</source>
            <translation>What you can do: keep the data folder "%1" as it is. If you have a newer backup of it, quit the program and put that backup back. You can also copy these files elsewhere and import them as mail files.</translation>
        </message>
        <message>
            <source>This message comes again at each start while these files have no mail in the store.</source>
            <translation>This message comes again at each start while these files have no mail in the store.</translation>
        </message>
        <message>
            <source>Some accounts could not be read and are not shown. Do not add them again: their mail would be received a second time.</source>
            <translation>Some accounts could not be read and are not shown. Do not add them again: their mail would be received a second time.</translation>
        </message>
        <message>
            <source>Some labels could not be read and are not shown; they stay in the store.</source>
            <translation>Some labels could not be read and are not shown; they stay in the store.</translation>
        </message>
        <message>
            <source>What you can do: keep the data folder "%1" as it is (copy it elsewhere before anything else). If you have a backup of it, quit the program and put the backup back; message files newer than the backup are kept and named at the next start.</source>
            <translation>What you can do: keep the data folder "%1" as it is (copy it elsewhere before anything else). If you have a backup of it, quit the program and put the backup back; message files newer than the backup are kept and named at the next start.</translation>
        </message>
        <message>
            <source>This message comes again at each start while the store is damaged.</source>
            <translation>This message comes again at each start while the store is damaged.</translation>
        </message>
        <message>
            <source>The file "%1" is not a mail store of the older version, so no mail, folders, filter rules or labels could be taken from it. The accounts of the older version were taken over. The file is kept as it is.</source>
            <translation>The file "%1" is not a mail store of the older version, so no mail, folders, filter rules or labels could be taken from it. The accounts of the older version were taken over. The file is kept as it is.</translation>
        </message>
        <message>
            <source>The mail store could not be opened.</source>
            <translation>The mail store could not be opened.</translation>
        </message>
        <message>
            <source>tips</source>
            <translation>Note</translation>
        </message>
        <message numerus="yes">
            <source>%n message file(s) belonged to no mail of the mail store. Nothing was removed: they were moved to the folder "%1".</source>
            <translation>
                <numerusform>%n message file belonged to no mail of the mail store. Nothing was removed: it was moved to the folder "%1".</numerusform>
                <numerusform>%n message files belonged to no mail of the mail store. Nothing was removed: they were moved to the folder "%1".</numerusform>
            </translation>
        </message>
        <message>
            <source>Among them:</source>
            <translation>Among them:</translation>
        </message>
        <message>
            <source>Another copy of the program ("%1", process %2) uses the data folder "%3".</source>
            <translation>Another copy of the program ("%1", process %2) uses the data folder "%3".</translation>
        </message>
        <message>
            <source>Another copy of the program uses the data folder "%1".</source>
            <translation>Another copy of the program uses the data folder "%1".</translation>
        </message>
        <message>
            <source>Each of them, and where it was, is listed in "%1".</source>
            <translation>Each of them, and where it was, is listed in "%1".</translation>
        </message>
        <message>
            <source>To put them into the mail store: select a folder in the folder list, choose "%1" (on the tool bar or in the folder's menu) and pick the folder named above. This message does not come again for these files.</source>
            <translation>To put them into the mail store: select a folder in the folder list, choose "%1" (on the tool bar or in the folder's menu) and pick the folder named above. This message does not come again for these files.</translation>
        </message>
        <message>
            <source>Two copies on one data folder would spoil each other's mail, so this copy ends without opening anything in it. Use the copy that runs, or quit it and start this one again.</source>
            <translation>Two copies on one data folder would spoil each other's mail, so this copy ends without opening anything in it. Use the copy that runs, or quit it and start this one again.</translation>
        </message>
    </context>
</TS>
