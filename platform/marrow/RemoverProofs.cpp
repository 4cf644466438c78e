// Checked when the engine is built: every remover, here and on the server, is called with the proof of a
// whole read (marrow::WholeRead) and with nothing that stands in for one: not a flag, not a proof that may
// be missing, not a read whose wholeness is still to be asked. A remover given another way to be called
// fails the build here.
#include "KeptFiles.h"
#include "MailStore.h"
#include "MessageFiles.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"

#include <optional>
#include <type_traits>
#include <vector>

namespace {

using marrow::ReadResult;
using marrow::WholeRead;
using marrow::net::ImapSession;
using marrow::net::Pop3Session;

// Whether the remover `F` (a member of Object) can be called with these arguments. Each is asked with the
// proof (it can) and with what a short read has at hand instead (it cannot).
template <typename F, typename Object, typename... Args>
constexpr bool takesMember = std::is_invocable_v<F, Object&, Args...>;
template <typename F, typename... Args>
constexpr bool takes = std::is_invocable_v<F, Args...>;

static_assert(!std::is_default_constructible_v<WholeRead> && !std::is_constructible_v<WholeRead, bool>
                  && !std::is_constructible_v<WholeRead, ReadResult<int>>
                  && !std::is_constructible_v<WholeRead, std::optional<WholeRead>>,
              "only a whole ReadResult hands out a WholeRead");

// Server: POP3 DELE on the word of the session's listing.
using Pop3Delete = decltype(&Pop3Session::deleteMessages);
static_assert(takesMember<Pop3Delete, Pop3Session, const WholeRead&, const QStringList&, QStringList*>);
static_assert(!takesMember<Pop3Delete, Pop3Session, bool, const QStringList&, QStringList*>
                  && !takesMember<Pop3Delete, Pop3Session, std::optional<WholeRead>, const QStringList&, QStringList*>
                  && !takesMember<Pop3Delete, Pop3Session, marrow::net::Pop3Listing, const QStringList&, QStringList*>,
              "POP3 DELE takes the proof of a whole listing");

// Server: IMAP expunge, move (copy and expunge), folder DELETE.
using ImapDelete = decltype(&ImapSession::deleteMessages);
using Uids = const QList<quint32>&;
using Keep = const ImapSession::KeepLifted&;
static_assert(takesMember<ImapDelete, ImapSession, const WholeRead&, const QStringList&, Uids, Keep>);
static_assert(!takesMember<ImapDelete, ImapSession, bool, const QStringList&, Uids, Keep>
                  && !takesMember<ImapDelete, ImapSession, std::optional<WholeRead>, const QStringList&, Uids, Keep>,
              "an IMAP expunge takes the proof that its UIDs still name the messages");
using ImapMove = decltype(&ImapSession::moveMessages);
static_assert(takesMember<ImapMove, ImapSession, const WholeRead&, const QStringList&, Uids, const QStringList&,
                          QList<quint32>*, Keep>);
static_assert(!takesMember<ImapMove, ImapSession, bool, const QStringList&, Uids, const QStringList&, QList<quint32>*,
                           Keep>
                  && !takesMember<ImapMove, ImapSession, std::optional<WholeRead>, const QStringList&, Uids,
                                  const QStringList&, QList<quint32>*, Keep>,
              "an IMAP move takes the proof of the read that listed what it moves");
using ImapDeleteFolder = decltype(&ImapSession::deleteFolder);
static_assert(takesMember<ImapDeleteFolder, ImapSession, const WholeRead&, const QStringList&>);
static_assert(!takesMember<ImapDeleteFolder, ImapSession, bool, const QStringList&>
                  && !takesMember<ImapDeleteFolder, ImapSession, ReadResult<QList<quint32>>, const QStringList&>,
              "a server folder goes on the word of a whole read that found it empty");

// Here: message files, files moved aside, the older word index.
using Ids = const std::vector<int>&;
static_assert(takes<decltype(&MessageFiles::removeIds), const QString&, Ids, const WholeRead&>);
static_assert(!takes<decltype(&MessageFiles::removeIds), const QString&, Ids, bool>
                  && !takes<decltype(&MessageFiles::removeIds), const QString&, Ids, std::optional<WholeRead>>,
              "message files go on the word of a whole read of the store");
static_assert(takes<decltype(&KeptFiles::moveAside), const QString&, const QString&, Ids, const WholeRead&>);
static_assert(!takes<decltype(&KeptFiles::moveAside), const QString&, const QString&, Ids, bool>,
              "message files leave the mail folder on the word of a whole read of the store");
using DropOldIndex = decltype(&MailStore::dropOldTextIndex);
static_assert(takesMember<DropOldIndex, MailStore, const StoreWrite&, const WholeRead&>);
static_assert(!takesMember<DropOldIndex, MailStore, const StoreWrite&, bool>
                  && !takesMember<DropOldIndex, MailStore, const StoreWrite&, ReadResult<QVector<int>>>,
              "the older word index goes on the word of a whole list of the mails without words");

}
