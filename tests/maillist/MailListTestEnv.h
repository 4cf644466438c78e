/*
 * Builds raw mail bytes for the mail list tests and re-exports the shared engine environment and
 * date formatter under this namespace. Tests use it to store messages with a known subject,
 * sender, recipients, date and an optional attachment.
 */
#pragma once
// Messages of the mail list tests; the engine set-up is the one every engine test shares.
#include "../shared/EngineTestEnv.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

namespace MailListTest {

using EngineTest::rfcDate;

// A UTF-8 message; with attachmentName set it carries one attachment of that name.
inline QByteArray makeMail(const QString& subject, const QString& from, const QString& to, const QDateTime& date,
                           const QString& body = QStringLiteral("hello"), const QString& attachmentName = QString())
{
    QByteArray m;
    m += "From: " + from.toUtf8() + "\r\nTo: " + to.toUtf8() + "\r\n";
    // The subject is written as a base64 UTF-8 encoded word, so non-ASCII subjects pass through
    // the header unchanged.
    m += "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() + "?=\r\n";
    m += "Date: " + rfcDate(date).toUtf8() + "\r\n";
    // The ID is a hash of subject, sender and date, so two mails that share all three get the same
    // Message-ID.
    m += "Message-ID: <" + QByteArray::number(qHash(subject + from + date.toString())) + "@test>\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (attachmentName.isEmpty()) {
        m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += body.toUtf8().toBase64() + "\r\n";
        return m;
    }
    m += "Content-Type: multipart/mixed; boundary=\"BOUND\"\r\n\r\n";
    m += "--BOUND\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8() + "\r\n";
    m += "--BOUND\r\nContent-Type: application/octet-stream; name=\"" + attachmentName.toUtf8() + "\"\r\n";
    m += "Content-Disposition: attachment; filename=\"" + attachmentName.toUtf8() + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + QByteArray("data").toBase64() + "\r\n--BOUND--\r\n";
    return m;
}

using Env = EngineTest::Env;

}
