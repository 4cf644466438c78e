/*
 * Builds the sentences a person is shown when a receive, a send or an account check fails, plus
 * the extra lines of those warnings. failure picks a sentence by looking the code up in
 * kSentences, in the column for the work. It falls back to kOther when no entry has a sentence for
 * that code and work, and it uses kNoServer first whenever no server is known. serverOf supplies
 * the "host:port" that fills %2. Every text is marked with QT_TRANSLATE_NOOP under the context
 * kContext, so the translation tools collect it, and it is translated only when the sentence is
 * built.
 */
#include "TransportMessages.h"

#include "net/ServerConfig.h"

#include <QCoreApplication>

using marrow::net::TransportErrorCode;

namespace TransportMessages {

namespace {

// Must equal the context string inside each QT_TRANSLATE_NOOP; under any other context translate
// finds nothing and returns the English source text.
const char kContext[] = "TransportMessages";

// One sentence per work (Work's order); null where that work never reports the kind.
struct Sentence {
    TransportErrorCode code;
    // Indexed by int(Work), so Receive is 0, Send is 1 and Check is 2, and this order must follow
    // the enum. A nullptr makes failure pass over the entry: for example, Incomplete on a Send
    // gives kOther[1].
    const char* work[3];
};

// %1 the account's address, %2 the server.
const Sentence kSentences[] = {
    {TransportErrorCode::Stopped, {nullptr, nullptr,
      QT_TRANSLATE_NOOP("TransportMessages", "The check of the account %1 with the server %2 was stopped.")}},
    {TransportErrorCode::WrongPassword,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 refused the user name or password."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 refused the user name or password."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 refused the user name or password.")}},
    {TransportErrorCode::UnknownHost,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server name %2 is not known. Check it in the account settings."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server name %2 is not known. Check it in the account settings."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server name %2 is not known.")}},
    {TransportErrorCode::ConnectionRefused,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 could not be reached."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 could not be reached."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 could not be reached.")}},
    {TransportErrorCode::TlsFailure,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: no secure connection to the server %2 could be made."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: no secure connection to the server %2 could be made."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: no secure connection to the server %2 could be made.")}},
    {TransportErrorCode::UntrustedCertificate,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the certificate of the server %2 is not trusted."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the certificate of the server %2 is not trusted."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the certificate of the server %2 is not trusted.")}},
    {TransportErrorCode::Timeout,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 did not answer in time."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 did not answer in time."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 did not answer in time.")}},
    {TransportErrorCode::ProtocolError,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 gave an answer that could not be understood."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 gave an answer that could not be understood."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 gave an answer that could not be understood.")}},
    {TransportErrorCode::Incomplete,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 answered without all of a folder's messages. Nothing was removed; the folder is read again at the next receive."),
      nullptr,
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 answered without all of a folder's messages.")}},
    {TransportErrorCode::ConnectionLost,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the connection to the server %2 was lost."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the connection to the server %2 was lost."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the connection to the server %2 was lost.")}},
    {TransportErrorCode::NotFound,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: a folder or message is missing on the server %2."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 does not know a folder it needs."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: a folder is missing on the server %2.")}},
    {TransportErrorCode::Rejected,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 refused a request."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 refused the mail or one of its recipients."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 refused a request.")}},
    {TransportErrorCode::RejectedForGood,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: the server %2 refused a request."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: the server %2 refused the mail or one of its recipients for good."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the server %2 refused a request.")}},
    {TransportErrorCode::StoreRefused,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 from the server %2 failed: the mail store did not take it (a full disk or a damaged store)."),
      nullptr, nullptr}},
    {TransportErrorCode::BadInput,
     {QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 from the server %2 failed: the account's settings cannot be used as they are."),
      QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 through the server %2 failed: a recipient or the sender address is not valid."),
      QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked with the server %2: its settings cannot be used as they are.")}},
};

// Used when no entry of kSentences matches the code for that work, which includes code 0 for a
// failure here rather than on the line.
const char* const kOther[3] = {
    QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 from the server %2 failed."),
    QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 through the server %2 failed."),
    QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked with the server %2."),
};

// Chosen before any code lookup, so a Timeout with no host set still reports the missing server;
// these texts take only %1.
const char* const kNoServer[3] = {
    QT_TRANSLATE_NOOP("TransportMessages", "Receiving mail for %1 failed: no receiving server is set. Enter it in the account settings."),
    QT_TRANSLATE_NOOP("TransportMessages", "Sending mail from %1 failed: no sending server is set. Enter it in the account settings."),
    QT_TRANSLATE_NOOP("TransportMessages", "The account %1 could not be checked: the receiving and the sending server must both be given."),
};

// A free helper that shadows nothing of QObject. It translates at call time, so the sentence
// follows the language loaded when the failure is reported.
QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

}

QString serverOf(const MailAccount& account, Work work)
{
    using namespace marrow::net;
    // Only Send looks at the sending side, so Check names the receiving server.
    const bool sending = work == Work::Send;
    ServerConfig c;
    c.host = (sending ? account.sendServer : account.recvServer).trimmed();
    c.port = sending ? account.sendPort : account.recvPort;
    // The security mode feeds effectivePort below, together with the protocol; the port shown is
    // the one effectivePort gives, not necessarily the raw port field.
    c.security = (sending ? account.sendSSL : account.recvSSL) ? Security::ImplicitTls : Security::StartTls;
    // An empty or whitespace-only host gives an empty string, which failure turns into a kNoServer
    // sentence.
    if (c.host.isEmpty())
        return QString();
    // A receiving account that is not IMAP is taken as POP3.
    const Protocol protocol = sending ? Protocol::Smtp : (account.IsImap() ? Protocol::Imap : Protocol::Pop3);
    return c.host + QLatin1Char(':') + QString::number(c.effectivePort(protocol));
}

QString failure(Work work, const QString& account, const QString& server, int code)
{
    // Indexes the sentence arrays; it relies on Work's values being 0 to 2.
    const int w = int(work);
    if (server.isEmpty())
        return tr(kNoServer[w]).arg(account);
    // The first entry whose code matches and has a sentence for this work wins. Codes are compared
    // as int because callers pass the transport code as a plain int.
    for (const Sentence& s : kSentences)
        if (int(s.code) == code && s.work[w])
            return tr(s.work[w]).arg(account, server);
    return tr(kOther[w]).arg(account, server);
}

QString failure(Work work, const MailAccount& account, int code)
{
    // The server part comes from serverOf, so an account without a host for this work gets the
    // kNoServer sentence.
    return failure(work, account.address, serverOf(account, work), code);
}

QString foldersNotReceived(const QStringList& folders)
{
    // folders.size() is passed as the plural count, so translations can choose the singular or
    // plural form. For example, {"Inbox", "Sent"} gives "Not received: the folder(s) Inbox, Sent.
    // …".
    return QCoreApplication::translate(kContext, "Not received: the folder(s) %1. The other folders received their mail.",
                                       nullptr, folders.size())
        .arg(folders.join(QStringLiteral(", ")));
}

QString keptInDrafts(bool sentAgain)
{
    // true: the mail is sent again later by itself; false: a refusal for good that waits for the
    // person.
    return sentAgain
        ? tr(QT_TRANSLATE_NOOP("TransportMessages", "The mail is kept in Drafts and is sent again at the next start"
                                                    " or when the network comes back."))
        : tr(QT_TRANSLATE_NOOP("TransportMessages", "The mail is kept in Drafts and is not sent again by itself:"
                                                    " correct it there and send it again."));
}

QString sentCopyKeptInDrafts(const QString& account, const QString& subject)
{
    // The arguments fill the placeholders by number, not by their place in the text: %1 is the
    // account and %2 the subject, even though %2 comes first in the sentence.
    return tr(QT_TRANSLATE_NOOP("TransportMessages", "The mail \"%2\" from %1 was sent. It stays in Drafts, as the"
                                                     " account's Sent folder is not known here: do not send it again."))
        .arg(account, subject);
}

}
