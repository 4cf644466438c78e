#pragma once
// The seed mailbox's mails (tests/data/marrow_net/maildir) by Message-ID, and the Message-ID of raw mail, for the
// tests that compare a server folder with a folder here.
#include <QByteArray>
#include <QList>
#include <QString>

namespace SeedMail {

// INBOX
const QString kWelcome = QStringLiteral("<20261102091240.5521@example.org>");
const QString kBudget = QStringLiteral("<CAB7x0=budget2027@example.net>");
const QString kUnicode = QStringLiteral("<meeting-notes-1104@example.cn>");
const QString kInvoice = QStringLiteral("<inv-20931.1762382703@shop.example>");
const QString kLunch = QStringLiteral("<lunch-friday-6611@example.com>");
// Work
const QString kPlan = QStringLiteral("<plan-v3@example.com>");
const QString kReview = QStringLiteral("<review-wed@example.com>");

// The Message-ID header of raw mail, empty when it has none.
inline QString messageIdOf(const QByteArray& raw)
{
    for (const QByteArray& line : raw.split('\n')) {
        if (line.trimmed().isEmpty())
            break;
        if (line.toLower().startsWith("message-id:"))
            return QString::fromLatin1(line.mid(11).trimmed());
    }
    return QString();
}

}
