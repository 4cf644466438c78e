#pragma once
// Event codes the engine raises on the notification bus (one numbering across all channels). What each
// event carries, and the one place that reads it as that type: BusPayload.h.

enum EngineEvent_e {
    EV_MAIL_LIST_CHANGED = 1,       // NOTIFY_MAIL_LIST, MailListChange*
    EV_FOLDER_READY = 2,            // NOTIFY_MAIL_LIST, int* folder id
    EV_UNREAD_CHANGED = 3,          // NOTIFY_MAIL, none
    EV_UDISK_CAPACITY = 4,
    EV_UDISK_COUNT_FAILED = 5,
    EV_UDISK_INSTALL_FAILED = 6,
    EV_UDISK_INSTALL_ABORTED = 7,
    EV_UDISK_BACKUP_FAILED = 8,
    EV_UDISK_REMOVED = 9,
    EV_UDISK_INSTALL_PROGRESS = 10,
    EV_UDISK_DOWNLOAD_SPEED = 11,
    EV_UDISK_DOWNLOAD_FINISHED = 12,
    EV_UDISK_DOWNLOAD_BYTES = 13,
    EV_UDISK_JUMP_DOWNLOAD = 14,
    EV_CAPACITY_FULL = 15,
    EV_NETWORK_STATE = 16,          // bool*
    EV_MAIL_CHANGED = 18,           // NOTIFY_MAIL, int* mail id
    EV_NEW_MAIL = 20,               // NewMailData*
    EV_READERS_UPDATE_HEADER = 21,  // NOTIFY_MAIL, none
    EV_IMPORT_PROGRESS = 22,        // NOTIFY_MAIL, QString*
    EV_IMPORT_FINISHED = 23,        // NOTIFY_MAIL, QString*
    EV_MAIL_CONTENT_READY = 24,     // NOTIFY_MAIL, int* mail id
    EV_MAIL_REFRESH = 26,           // int* mail id
    EV_ASYNC_OP_BEGIN = 27,         // QString*
    EV_ASYNC_OP_TEXT = 28,
    EV_ASYNC_OP_END = 29,
    EV_ASYNC_OP_RESULT = 30,
    EV_ASYNC_OP_STEP = 31,          // QString*; the window passes it to the progress handler like 27..30
    EV_ASYNC_OP_UNSTOPPABLE = 32,
    EV_ARCHIVE_STOPPED = 33,        // pointer value = account id
    EV_LOGIN_FAILED = 35,           // LoginFailData*
    EV_LOGIN_RESULT = 36,           // LoginFailData*
    EV_NETWORK_TYPE = 43,           // int*
    EV_OFFLINE_SEND = 44,
    EV_ACCOUNT_MESSAGE = 45,        // LoginFailData*
    EV_WORK_CHANGED = 47,           // NOTIFY_WORK, WorkEvent*
    EV_OPT_RESULT_CRITICAL = 48,    // QString*
    EV_OPT_RESULT_WARNING = 49,
    EV_OPT_RESULT_INFO = 50,
    EV_ACCOUNT_ERROR = 54,          // LoginFailData*
    EV_FOLDER_TREE_CHANGED = 60,    // NOTIFY_FOLDER, none: folders added, renamed, moved, deleted or counts changed
    EV_CONTACTS_CHANGED = 61,       // NOTIFY_CONTACT
    EV_LABELS_CHANGED = 62,         // NOTIFY_LABEL, none
    EV_MAIL_QUEUED = 63,            // NOTIFY_SEND, int* mail id put into the outbox
    EV_READER_MESSAGE = 84,         // LoginFailData*
    EV_HISTORY_RECV_FINISHED = 85,  // HistoryReceiceFinishData*
    EV_UPDATE_DOWNLOADED = 86,
    EV_UPDATE_TIPS = 87,
    EV_UPDATE_RECOMMEND = 88,
    EV_UPDATE_FORCED = 89,
    EV_MAILBOX_SIZE = 90,           // QString*
    EV_SKYLET_ICON = 91,
    EV_SKYLET_BUBBLE = 92,
    EV_NEW_MAIL_TIP = 93,           // NewMailTipData*
    EV_OPEN_URL = 94,               // std::string*
    EV_TOOLBAR_UPDATE = 95,
    EV_ERROR_TIP = 96,              // NewMailTipData*
    EV_ACCOUNT_CHECKED = 97,        // NOTIFY_ACCOUNT, LoginFailData*: outcome of CheckedModifyAccount
    // NOTIFY_ACCOUNT, LoginFailData*: receiving (type ReceiveService) or sending (SendService, mailId) of an
    // account met a server certificate that is not trusted; `server` is the "host:port" to look the refused
    // certificate up by.
    EV_CERTIFICATE_REFUSED = 98
};
