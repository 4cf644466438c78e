/*
 * Helper functions behind the new-account dialog, with no window. They turn an engine result code
 * and message into a status text and icon, match an answer to the address it was sent for, and
 * pick an existing account of the same domain. They also derive a server name or receive port and
 * check the fields that allow creating an account or leaving the manual server page. None keeps
 * state; the texts go through the dialog's translation context.
 */
#include "NewAccountRules.h"

#include "tessel/MailAccount.h"

#include "marrow/MarrowTypes.h"

#include <QCoreApplication>

namespace NewAccountRules {

// Translates in the "NewAccountDlg" context, so these strings use the dialog's own translations.
static QString tr(const char* text)
{
    return QCoreApplication::translate("NewAccountDlg", text);
}

bool waitsForAnswer(int code)
{
    return code == -10 || code == 0;
}

QString resultText(int code, const QString& message, const QString& account)
{
    if (code == 0)
        return tr("Account create success");
    if (code == -12)
        return tr("The account already exists!");
    QString reason = message;
    // The address leads the answer only so that the dialog knows it for its own; the reason names it.
    if (isAnswerFor(account, reason))
        reason = reason.mid(account.size() + 1).trimmed();
    if (reason.isEmpty())
        return tr("Check Fail!");
    return reason;
}

QString resultIcon(int code)
{
    return code == 0 ? QStringLiteral(":/image/icon_succeed.png") : QStringLiteral(":/image/icon_error.png");
}

bool isAnswerFor(const QString& requestAddress, const QString& message)
{
    // An empty address would be a prefix of every message, so it matches none.
    if (requestAddress.isEmpty() || !message.startsWith(requestAddress, Qt::CaseInsensitive))
        return false;
    return message.size() == requestAddress.size() || message.at(requestAddress.size()) == QLatin1Char(':');
}

int sameDomainAccount(const QString& address, const QVector<MailAccount>& accounts, const QString& protocol)
{
    // The text after the last '@', trimmed and in lower case; without an '@' the domain is empty.
    auto domainOf = [](const QString& text) {
        const int at = text.lastIndexOf(QLatin1Char('@'));
        return at < 0 ? QString() : text.mid(at + 1).trimmed().toLower();
    };
    const QString domain = domainOf(address);
    if (domain.isEmpty())
        return -1;
    // Keeps the first same-domain account that has a receive server. It is returned when no such
    // account has the wanted protocol; accounts with a blank receive server are skipped.
    int any = -1;
    for (int i = 0; i < accounts.size(); ++i) {
        if (domainOf(accounts[i].address) != domain || accounts[i].recvServer.trimmed().isEmpty())
            continue;
        if (protocol.isEmpty() || accounts[i].protocol.compare(protocol, Qt::CaseInsensitive) == 0)
            return i;
        if (any < 0)
            any = i;
    }
    return any;
}

bool isPlausibleAddress(const QString& address)
{
    return address.count(QLatin1Char('@')) == 1;
}

bool createEnabled(bool personalTab, const QString& address, const QString& password, const QString& member)
{
    return (personalTab || !member.trimmed().isEmpty()) && !address.trimmed().isEmpty() && !password.isEmpty();
}

QString serverNameFor(const QString& address, const QString& type)
{
    return type.toLower() + QLatin1Char('.') + address.mid(address.lastIndexOf(QLatin1Char('@')) + 1);
}

int recvPortFor(const DOMAIN_INFO& info, bool imap, bool ssl)
{
    if (imap)
        return ssl ? info.imapSSLPort : info.imapPort;
    return ssl ? info.popSSLPort : info.popPort;
}

QString manualCheckText(const QString& receivePort, const QString& sendPort, const QString& receiveServer,
                        const QString& sendServer)
{
    // Only the send port is trimmed. Text that is not a number converts to 0, so it fails this
    // check as well.
    if (receivePort.toInt() == 0 || sendPort.trimmed().toInt() == 0)
        return tr("Port number can not be 0!");
    if (receiveServer.trimmed().isEmpty())
        return tr("Should write recipientServer!");
    if (sendServer.trimmed().isEmpty())
        return tr("Should write senderServer!");
    return QString();
}

} // namespace NewAccountRules
