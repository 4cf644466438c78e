#pragma once
// What each bus event carries, and the one place where its untyped data is read as that type.
// A subscriber asks for the payload of the event it names: busPayload<EV_LOGIN_RESULT>(data) is a
// const LoginFailData* (null when the event came without data); an event that names no payload type does
// not compile there. Code that holds the event as a number (a switch over several kinds) asks with the
// type it expects: busPayloadAs<QString>(event, data) is null unless that event carries a QString.
// Two events carry their datum in the pointer's own value (busPointerValue).
#include "marrow/EngineEvents.h"
#include "marrow/UDiskMail.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

class QString;
struct MailListChange;
struct LoginFailData;
struct NewMailData;
struct NewMailTipData;
struct HistoryReceiceFinishData;
struct WorkEvent;
struct SkyletDate;
struct VersionTexts;   // the program's update offer (versionName, versionDesc)

namespace BusPayload {

// The payload type of each event; void: the event carries nothing to read.
template <EngineEvent_e Kind>
struct Of {
    using type = void;
};

#define ZEDO_BUS_PAYLOAD(kind, T)                                                                         \
    template <>                                                                                          \
    struct Of<kind> {                                                                                    \
        using type = T;                                                                                  \
    };
ZEDO_BUS_PAYLOAD(EV_MAIL_LIST_CHANGED, MailListChange)
ZEDO_BUS_PAYLOAD(EV_FOLDER_READY, int)                 // folder id
ZEDO_BUS_PAYLOAD(EV_UDISK_CAPACITY, CHECK_CAPACITY)
ZEDO_BUS_PAYLOAD(EV_UDISK_INSTALL_PROGRESS, UDiskMail::UDISK_INSTALL_PARAMS)
ZEDO_BUS_PAYLOAD(EV_UDISK_DOWNLOAD_SPEED, sUdiskDownLoadSpeed)
ZEDO_BUS_PAYLOAD(EV_UDISK_DOWNLOAD_FINISHED, int)      // mails skipped
ZEDO_BUS_PAYLOAD(EV_UDISK_DOWNLOAD_BYTES, unsigned long long)
ZEDO_BUS_PAYLOAD(EV_UDISK_JUMP_DOWNLOAD, int)          // mails skipped
ZEDO_BUS_PAYLOAD(EV_NETWORK_STATE, bool)               // online
ZEDO_BUS_PAYLOAD(EV_MAIL_CHANGED, int)                 // mail id
ZEDO_BUS_PAYLOAD(EV_NEW_MAIL, NewMailData)
ZEDO_BUS_PAYLOAD(EV_IMPORT_PROGRESS, QString)
ZEDO_BUS_PAYLOAD(EV_IMPORT_FINISHED, QString)
ZEDO_BUS_PAYLOAD(EV_MAIL_CONTENT_READY, int)           // mail id
ZEDO_BUS_PAYLOAD(EV_MAIL_REFRESH, int)                 // mail id
ZEDO_BUS_PAYLOAD(EV_ASYNC_OP_BEGIN, QString)
ZEDO_BUS_PAYLOAD(EV_ASYNC_OP_TEXT, QString)
ZEDO_BUS_PAYLOAD(EV_ASYNC_OP_END, QString)
ZEDO_BUS_PAYLOAD(EV_ASYNC_OP_RESULT, QString)
ZEDO_BUS_PAYLOAD(EV_ASYNC_OP_STEP, QString)
ZEDO_BUS_PAYLOAD(EV_ASYNC_OP_UNSTOPPABLE, QString)
ZEDO_BUS_PAYLOAD(EV_LOGIN_FAILED, LoginFailData)
ZEDO_BUS_PAYLOAD(EV_LOGIN_RESULT, LoginFailData)
ZEDO_BUS_PAYLOAD(EV_NETWORK_TYPE, int)
ZEDO_BUS_PAYLOAD(EV_ACCOUNT_MESSAGE, LoginFailData)
ZEDO_BUS_PAYLOAD(EV_WORK_CHANGED, WorkEvent)
ZEDO_BUS_PAYLOAD(EV_OPT_RESULT_CRITICAL, QString)
ZEDO_BUS_PAYLOAD(EV_OPT_RESULT_WARNING, QString)
ZEDO_BUS_PAYLOAD(EV_OPT_RESULT_INFO, QString)
ZEDO_BUS_PAYLOAD(EV_ACCOUNT_ERROR, LoginFailData)
ZEDO_BUS_PAYLOAD(EV_MAIL_QUEUED, int)                  // mail id
ZEDO_BUS_PAYLOAD(EV_READER_MESSAGE, LoginFailData)
ZEDO_BUS_PAYLOAD(EV_HISTORY_RECV_FINISHED, HistoryReceiceFinishData)
ZEDO_BUS_PAYLOAD(EV_UPDATE_TIPS, VersionTexts)
ZEDO_BUS_PAYLOAD(EV_UPDATE_RECOMMEND, VersionTexts)
ZEDO_BUS_PAYLOAD(EV_UPDATE_FORCED, VersionTexts)
ZEDO_BUS_PAYLOAD(EV_MAILBOX_SIZE, QString)
ZEDO_BUS_PAYLOAD(EV_SKYLET_ICON, SkyletDate)
ZEDO_BUS_PAYLOAD(EV_SKYLET_BUBBLE, SkyletDate)
ZEDO_BUS_PAYLOAD(EV_NEW_MAIL_TIP, NewMailTipData)
ZEDO_BUS_PAYLOAD(EV_OPEN_URL, std::string)
ZEDO_BUS_PAYLOAD(EV_ERROR_TIP, NewMailTipData)
ZEDO_BUS_PAYLOAD(EV_ACCOUNT_CHECKED, LoginFailData)
ZEDO_BUS_PAYLOAD(EV_CERTIFICATE_REFUSED, LoginFailData)
#undef ZEDO_BUS_PAYLOAD

// Every event number in the order of EngineEvents.h, so that a number known only when the program runs
// finds its payload type.
inline constexpr EngineEvent_e kAllEvents[] = {
    EV_MAIL_LIST_CHANGED, EV_FOLDER_READY, EV_UNREAD_CHANGED, EV_UDISK_CAPACITY, EV_UDISK_COUNT_FAILED,
    EV_UDISK_INSTALL_FAILED, EV_UDISK_INSTALL_ABORTED, EV_UDISK_BACKUP_FAILED, EV_UDISK_REMOVED,
    EV_UDISK_INSTALL_PROGRESS, EV_UDISK_DOWNLOAD_SPEED, EV_UDISK_DOWNLOAD_FINISHED, EV_UDISK_DOWNLOAD_BYTES,
    EV_UDISK_JUMP_DOWNLOAD, EV_CAPACITY_FULL, EV_NETWORK_STATE, EV_MAIL_CHANGED, EV_NEW_MAIL,
    EV_READERS_UPDATE_HEADER, EV_IMPORT_PROGRESS, EV_IMPORT_FINISHED, EV_MAIL_CONTENT_READY, EV_MAIL_REFRESH,
    EV_ASYNC_OP_BEGIN, EV_ASYNC_OP_TEXT, EV_ASYNC_OP_END, EV_ASYNC_OP_RESULT, EV_ASYNC_OP_STEP,
    EV_ASYNC_OP_UNSTOPPABLE, EV_ARCHIVE_STOPPED, EV_LOGIN_FAILED, EV_LOGIN_RESULT, EV_NETWORK_TYPE,
    EV_OFFLINE_SEND, EV_ACCOUNT_MESSAGE, EV_WORK_CHANGED, EV_OPT_RESULT_CRITICAL, EV_OPT_RESULT_WARNING,
    EV_OPT_RESULT_INFO, EV_ACCOUNT_ERROR, EV_FOLDER_TREE_CHANGED, EV_CONTACTS_CHANGED, EV_LABELS_CHANGED,
    EV_MAIL_QUEUED, EV_READER_MESSAGE, EV_HISTORY_RECV_FINISHED, EV_UPDATE_DOWNLOADED, EV_UPDATE_TIPS,
    EV_UPDATE_RECOMMEND, EV_UPDATE_FORCED, EV_MAILBOX_SIZE, EV_SKYLET_ICON, EV_SKYLET_BUBBLE,
    EV_NEW_MAIL_TIP, EV_OPEN_URL, EV_TOOLBAR_UPDATE, EV_ERROR_TIP, EV_ACCOUNT_CHECKED,
    EV_CERTIFICATE_REFUSED};

// The events whose pointer's own value is an int, not an address: the account id of EV_ARCHIVE_STOPPED,
// the UDiskBackupFailure of EV_UDISK_BACKUP_FAILED.
constexpr bool carriesPointerValue(int event)
{
    return event == EV_ARCHIVE_STOPPED || event == EV_UDISK_BACKUP_FAILED;
}

template <class T, std::size_t... I>
constexpr bool carries(int event, std::index_sequence<I...>)
{
    return ((kAllEvents[I] == event && std::is_same<typename Of<kAllEvents[I]>::type, T>::value) || ...);
}

// Whether an event (by number) carries a T.
template <class T>
constexpr bool eventCarries(int event)
{
    return carries<T>(event, std::make_index_sequence<std::size(kAllEvents)>{});
}

template <std::size_t... I>
constexpr bool named(int event, std::index_sequence<I...>)
{
    return ((kAllEvents[I] == event) || ...);
}

// Whether the number is one of the engine's named events.
constexpr bool isNamedEvent(int event)
{
    return named(event, std::make_index_sequence<std::size(kAllEvents)>{});
}

} // namespace BusPayload

// The payload of an event known only as a number, when it carries a T; null for a null payload and for an
// event that carries another type (or none). The only cast of bus data to a type.
template <class T>
const T* busPayloadAs(int event, const void* data)
{
    if (!data || !BusPayload::eventCarries<T>(event))
        return nullptr;
    return static_cast<const T*>(data);
}

// The payload of a named event, null when it came without one.
template <EngineEvent_e Kind>
const typename BusPayload::Of<Kind>::type* busPayload(const void* data)
{
    using T = typename BusPayload::Of<Kind>::type;
    static_assert(!std::is_void<T>::value, "this event carries no payload");
    static_assert(BusPayload::eventCarries<T>(Kind), "an event with a payload type is missing from kAllEvents");
    return busPayloadAs<T>(Kind, data);
}

// The int an event carries in the pointer's own value.
template <EngineEvent_e Kind>
int busPointerValue(const void* data)
{
    static_assert(BusPayload::carriesPointerValue(Kind), "this event carries an address, not a value");
    return static_cast<int>(reinterpret_cast<std::intptr_t>(data));
}

// The number an event of another numbering carries (the window's own events that the engine does not
// name bring an int); null for the engine's named events, whose types are above.
inline const int* busUnnamedNumber(int event, const void* data)
{
    if (!data || BusPayload::isNamedEvent(event))
        return nullptr;
    return static_cast<const int*>(data);
}
