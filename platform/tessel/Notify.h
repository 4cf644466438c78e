#pragma once
// The notification bus: the engine raises (channel, event, data); subscribers get (event, data, context)
// synchronously on the raising thread.

enum NotifyType {
    NOTIFY_ACCOUNT = 0,
    NOTIFY_MAIL = 1,
    NOTIFY_FOLDER = 2,
    NOTIFY_MAIL_LIST = 3,
    NOTIFY_WORK = 4,
    NOTIFY_LABEL = 5,
    NOTIFY_FILTER = 6,
    NOTIFY_UDISK = 7,
    NOTIFY_SEND = 8,
    NOTIFY_STATUS = 9,
    NOTIFY_ATTACHMENT = 10,
    NOTIFY_CALENDAR = 11,
    NOTIFY_SETTING = 12,
    NOTIFY_ARCHIVE = 13,
    NOTIFY_IMPORT = 14,
    NOTIFY_CAPACITY = 15,
    NOTIFY_CONTACT = 16,
    NOTIFY_SEARCH = 17,
    NOTIFY_RECEIVE = 18,
    NOTIFY_SYNC = 19,
    NOTIFY_TASK = 20,
    NOTIFY_NETWORK = 21,
    NOTIFY_UPDATE = 22,
    NOTIFY_STORAGE = 23,
    NOTIFY_SKYLET = 24,
    NOTIFY_HISTORY = 25,
    NOTIFY_RESULT = 26,
    NOTIFY_TYPE_COUNT = 32
};

typedef void (*NotifyCallback)(int event, void* data, void* context);

// Subscribes callback+context to one channel; a second identical subscription is ignored.
void AddNotify(NotifyType type, NotifyCallback callback, void* context);
// Removes callback+context from every channel. Once it returns, that pair is never called again,
// even when another thread is delivering an event at this moment (it waits for that call to end),
// unless it is called from inside that very callback.
void DeleteNotify(NotifyCallback callback, void* context);
void DeleteAllNotify();
// Delivers to every subscriber of the channel, in subscription order, on the calling thread.
void ExecNotify(NotifyType type, int event, void* data);
inline void ExecNotify(int type, int event, void* data) { ExecNotify(static_cast<NotifyType>(type), event, data); }
