#pragma once
// A sent message's pictures as another mail program reads them (Python's email package): the parts in
// order, the picture parts, the HTML, and for each cid: reference of the HTML the picture it names.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace SentPictures {

struct Reading {
    QString error;                  // empty when the message was read
    QStringList types;              // every part's content type, in the order of the message
    int pictureParts = 0;           // image/* parts
    QList<QByteArray> named;        // the bytes of each picture the HTML names by cid:, by first reference
    int unresolved = 0;             // cid: references that name no part
    QString html;                   // the text/html part, decoded
};

inline Reading read(const QByteArray& raw)
{
    Reading r;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, json, re, base64, email\n"
                      "from email import policy\n"
                      "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)\n"
                      "types, parts, html = [], {}, ''\n"
                      "for p in m.walk():\n"
                      "    types.append(p.get_content_type())\n"
                      "    if p.get_content_maintype() == 'image':\n"
                      "        parts[(p['Content-ID'] or '').strip().strip('<>')] = p.get_payload(decode=True)\n"
                      "    elif p.get_content_type() == 'text/html' and not html:\n"
                      "        html = p.get_content()\n"
                      "named, unresolved, seen = [], 0, set()\n"
                      "for ref in re.findall(r'cid:([^\"\\'\\s)>]+)', html):\n"
                      "    if ref not in parts:\n"
                      "        unresolved += 1\n"
                      "    elif ref not in seen:\n"
                      "        seen.add(ref)\n"
                      "        named.append(base64.b64encode(parts[ref]).decode())\n"
                      "print(json.dumps({'types': types, 'pictures': len(parts), 'named': named,\n"
                      "                  'unresolved': unresolved, 'html': html}))\n")});
    if (!python.waitForStarted()) {
        r.error = QStringLiteral("python3 did not start");
        return r;
    }
    python.write(raw);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        r.error = QString::fromUtf8(python.readAllStandardError());
        return r;
    }
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const auto& t : o.value(QStringLiteral("types")).toArray())
        r.types << t.toString();
    r.pictureParts = o.value(QStringLiteral("pictures")).toInt();
    for (const auto& n : o.value(QStringLiteral("named")).toArray())
        r.named << QByteArray::fromBase64(n.toString().toLatin1());
    r.unresolved = o.value(QStringLiteral("unresolved")).toInt();
    r.html = o.value(QStringLiteral("html")).toString();
    return r;
}

}
