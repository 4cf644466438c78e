#pragma once
// Small mails whose body is in a charset other than UTF-8, each with the text a person reads in it: the
// body's bytes are written out here as they travel, the text as a person writes it.
#include <QByteArray>
#include <QList>
#include <QString>

namespace CharsetMails {

struct Sample {
    const char* name;
    QByteArray charset;
    QByteArray type;       // text/plain or text/html
    QByteArray encoding;   // Content-Transfer-Encoding
    QByteArray body;       // as it stands in the message
    QString text;          // what the reading pane shows
};

inline QList<Sample> samples()
{
    return {
        {"gbk", "gbk", "text/plain", "base64", QByteArray::fromHex("c0eec3f7c4e3bac3a3acd6dccee5bcfb").toBase64(),
         QStringLiteral("李明你好，周五见")},
        {"gbk html", "GBK", "text/html", "8bit",
         "<html><head><meta charset=gbk></head><body>" + QByteArray::fromHex("3c703ec0eec3f7c4e3bac33c2f703e")
             + "</body></html>",
         QStringLiteral("李明你好")},
        {"gb18030", "gb18030", "text/plain", "base64", QByteArray::fromHex("c0eec3f7c4e3bac3a2e3").toBase64(),
         QStringLiteral("李明你好€")},
        {"big5", "big5", "text/plain", "base64", QByteArray::fromHex("a7f5a9faa741a66ea141b667a4ada8a3").toBase64(),
         QStringLiteral("李明你好，週五見")},
        {"latin-1", "iso-8859-1", "text/plain", "8bit",
         QByteArray::fromHex("4f6e2064e96a65756e6520617520636166e920e0206d696469"),
         QStringLiteral("On déjeune au café à midi")},
        {"latin-1 quoted-printable", "ISO-8859-1", "text/plain", "quoted-printable",
         "On d=E9jeune au caf=E9 =E0 midi", QStringLiteral("On déjeune au café à midi")},
        {"windows-1252", "windows-1252", "text/plain", "8bit",
         QByteArray::fromHex("4f6e2064e96a65756e65208520617520636166e9"), QStringLiteral("On déjeune … au café")},
        {"shift_jis", "shift_jis", "text/plain", "base64",
         QByteArray::fromHex("9363928682b382f1814182b182f182c982bf82cd").toBase64(),
         QStringLiteral("田中さん、こんにちは")},
        {"iso-2022-jp", "iso-2022-jp", "text/plain", "7bit",
         QByteArray::fromHex("1b24424544436624352473212224332473244b2441244f1b2842"),
         QStringLiteral("田中さん、こんにちは")},
        {"koi8-r", "koi8-r", "text/plain", "8bit", QByteArray::fromHex("f0d2c9d7c5d42c20cdc9d2"),
         QStringLiteral("Привет, мир")},
        {"windows-1251", "windows-1251", "text/plain", "8bit", QByteArray::fromHex("cff0e8e2e5f22c20ece8f0"),
         QStringLiteral("Привет, мир")},
        {"iso-8859-2", "iso-8859-2", "text/plain", "8bit",
         QByteArray::fromHex("5a61bff3b3e62067eab66cb1206a61bcf1"), QStringLiteral("Zażółć gęślą jaźń")},
        {"euc-kr", "euc-kr", "text/plain", "8bit", QByteArray::fromHex("bec8b3e7c7cfbcbcbfe4"),
         QStringLiteral("안녕하세요")},
        {"utf-7", "utf-7", "text/plain", "7bit", "Hi Mom +Jjo +Z05mDg-", QStringLiteral("Hi Mom ☺ 李明")},
    };
}

inline Sample sample(const char* name)
{
    for (const Sample& s : samples())
        if (QByteArray(s.name) == name)
            return s;
    return Sample{};
}

// The whole message: one body part in the sample's charset, under a subject that names the test run.
inline QByteArray message(const Sample& s, const QString& subject, const QByteArray& to)
{
    return "From: Li Ming <li.ming@example.org>\r\nTo: " + to + "\r\nSubject: " + subject.toUtf8()
           + "\r\nDate: Mon, 14 Dec 2026 06:16:23 +0000\r\nMessage-ID: <" + subject.toUtf8()
           + "@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: " + s.type + "; charset=" + s.charset
           + "\r\nContent-Transfer-Encoding: " + s.encoding + "\r\n\r\n" + s.body + "\r\n";
}

}
