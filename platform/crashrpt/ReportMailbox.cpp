/*
 * Reads where reports are mailed from an INI file and checks it. isConfigured requires a server, a
 * login, a password, a server text that url accepts and a login that is a plain address. url turns
 * "host" or "host:port" into an SMTP URL, and allRecipients builds the list of addresses, each
 * once.
 */
#include "ReportMailbox.h"

#include <QRegularExpression>
#include <QSettings>

namespace {
bool plainAddress(const QString& a)
{
    // Exactly one '@', with no whitespace, angle brackets, commas, semicolons or quotes, so a
    // value cannot carry a display name or a second address.
    static const QRegularExpression re(QStringLiteral("^[^\\s<>@,;\"]+@[^\\s<>@,;\"]+$"));
    return re.match(a).hasMatch();
}
}

ReportMailbox ReportMailbox::load(const QString& iniPath)
{
    QSettings s(iniPath, QSettings::IniFormat);
    ReportMailbox m;
    m.server = s.value(QLatin1String(serverKey())).toString().trimmed();
    m.login = s.value(QLatin1String(loginKey())).toString().trimmed();
    m.password = s.value(QLatin1String(passwordKey())).toString();
    const QVariant r = s.value(QLatin1String(recipientsKey()));
    // QSettings may return an unquoted "a, b" as a string list; both forms end as one string,
    // split on ';' or ','.
    const QString joined = r.type() == QVariant::StringList ? r.toStringList().join(QLatin1Char(';')) : r.toString();
    m.recipients = joined.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    for (QString& x : m.recipients)
        x = x.trimmed();
    m.caFile = s.value(QLatin1String(caFileKey())).toString().trimmed();
    return m;
}

bool ReportMailbox::isConfigured() const
{
    return !server.isEmpty() && !login.isEmpty() && !password.isEmpty() && !url().isEmpty()
        && plainAddress(login);
}

QString ReportMailbox::url() const
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = re.match(server);
    if (!m.hasMatch())
        return QString();
    const int port = m.captured(2).isEmpty() ? 25 : m.captured(2).toInt();
    if (port <= 0 || port > 65535)
        return QString();
    const QString scheme = port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return scheme + QStringLiteral("://") + m.captured(1) + QLatin1Char(':') + QString::number(port);
}

QStringList ReportMailbox::allRecipients() const
{
    QStringList out;
    QStringList all;
    all << login << recipients;
    for (const QString& a : all) {
        const QString t = a.trimmed();
        // Duplicates are compared without case, and entries that are not plain addresses are
        // dropped without an error.
        if (plainAddress(t) && !out.contains(t, Qt::CaseInsensitive))
            out << t;
    }
    return out;
}
