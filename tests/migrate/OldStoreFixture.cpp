/*
 * Builds test fixtures in the older client's layout: a Content value describing folders, mails,
 * attachments, rules, labels, IMAP state and accounts, and the files that hold it on disk.
 * standard() fills a Content with generated ordinary mails plus special rows for edge cases,
 * taking message text from realisticMessage(); messageOfSize() builds a message padded to a chosen
 * byte count. write() adds rows through OldStoreFile so that map rows can carry the object ids of
 * the rows they join. It saves mailDb.fdb first, and only then writes the message files,
 * config.ini and the folder-number table.
 */
#include "OldStoreFixture.h"

#include "CqrFileOject.h"
#include "MailFileStore.h"
#include "OldStoreFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

using namespace OldStore;

namespace OldStoreFixture {

// Linear search that returns the first mail with the given id, or null when none has it.
const Mail* Content::mail(std::uint32_t id) const
{
    for (const auto& m : mails)
        if (m.row.uDbMailUid == id)
            return &m;
    return nullptr;
}

// Unlike mail(), the loop runs to the end, so when folder ids repeat the last matching row wins;
// null when none matches.
const CMailFolderInfo* Content::folder(std::uint32_t id) const
{
    const CMailFolderInfo* found = nullptr;
    for (const auto& f : folders)
        if (f.uFolderId == id)
            found = &f;
    return found;
}

namespace {

// Sets only the listed fields; every other column keeps the CMailFolderInfo default.
CMailFolderInfo folderRow(std::uint32_t id, std::uint32_t parent, std::uint16_t type, std::uint8_t protocol,
                          const std::string& name, const std::string& path, std::uint32_t account)
{
    CMailFolderInfo f;
    f.uFolderId = id;
    f.uParentId = parent;
    f.iFolderType = type;
    f.iProtocol = protocol;
    f.sFolderName = name;
    f.sLocalPath = path;
    f.uAccountId = account;
    return f;
}

// Quoted-printable encoding: printable ASCII other than '=', and space, pass through; every other
// byte becomes =XX.
std::string qp(const QByteArray& bytes)
{
    std::string out;
    int column = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        std::string piece;
        // A bare LF becomes CRLF and restarts the column count, so body lines are never joined by
        // soft breaks.
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ')
            piece = std::string(1, char(c));
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "=%02X", c);
            piece = buf;
        }
        // Soft line break before a piece that would push the line past 75 characters. Example: at
        // column 74 the three-byte piece "=C3" would reach 77, so "=\r\n" goes first and the piece
        // starts the next line at column 0.
        if (column + int(piece.size()) > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    }
    return out;
}

// Base64 cut into lines of 76 characters, each ending in CRLF; empty input gives an empty string.
std::string base64Lines(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    std::string out;
    for (int i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76).toStdString() + "\r\n";
    return out;
}

// A single RFC 2047 B-encoded word with no length limit; callers that need short words use
// foldedEncodedWords().
std::string encodedWord(const std::string& utf8)
{
    return "=?UTF-8?B?" + QByteArray::fromStdString(utf8).toBase64().toStdString() + "?=";
}

// Sample body text in four languages with non-ASCII characters; generators choose among them with
// (seed + i) % 4.
const char* const Paragraphs[] = {
    "Please find the figures for the third quarter below. The totals changed after the last review,\n"
    "so check the lines marked in the summary before Friday.\n",
    "Les résultats de la réunion sont prêts. Merci de relire le compte rendu et de répondre avant jeudi.\n"
    "À bientôt, François\n",
    "各位同事：本周五下午三点在三楼会议室召开项目进度会议，请准时参加。会议资料已经放在共享目录中。\n",
    "Die Übersicht über die Änderungen liegt bei. Grüße aus München und schönes Wochenende!\n",
};

} // namespace

// The seed picks the whole shape: seed % 4 chooses the MIME layout and the seed also sets the
// paragraph counts, Message-ID and boundaries. The same seed therefore always gives the same
// bytes. Attachment names and decoded sizes go to attachments when it is not null.
std::string realisticMessage(int seed, const std::string& from, const std::string& to, const std::string& subject,
                             std::vector<std::pair<std::string, std::uint32_t>>* attachments)
{
    const int kind = seed % 4;
    std::string m;
    m += "Return-Path: <" + from + ">\r\n";
    m += "Received: from mail.example.net (mail.example.net [192.0.2.7]) by mx.example.com; "
         "Tue, 3 Mar 2026 09:12:" + std::to_string(10 + seed % 50) + " +0100\r\n";
    m += "Message-ID: <old-" + std::to_string(seed) + "@mail.example.net>\r\n";
    m += "Date: Tue, 3 Mar 2026 09:12:00 +0100\r\n";
    m += "From: " + from + "\r\n";
    m += "To: " + to + "\r\n";
    m += "Subject: " + encodedWord(subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    QByteArray body;
    // 6 + seed % 20 paragraphs, e.g. seed 7 gives 13, rotating through Paragraphs starting at
    // index 3.
    for (int i = 0; i < 6 + seed % 20; ++i)
        body += Paragraphs[(seed + i) % 4];
    switch (kind) {
    case 0:
        m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
        m += qp(body);
        break;
    case 1: {
        QTextCodec* latin = QTextCodec::codecForName("ISO-8859-1");
        QByteArray text;
        // Only the second paragraph is repeated here, re-encoded from UTF-8 to ISO-8859-1 so the
        // charset label matches the bytes.
        for (int i = 0; i < 8 + seed % 10; ++i)
            text += latin->fromUnicode(QString::fromUtf8(Paragraphs[1]));
        m += "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
        m += qp(text);
        break;
    }
    case 2: {
        // The GBK text goes in twice, as plain text and wrapped in HTML, both base64 in one
        // multipart/alternative.
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        QByteArray text;
        for (int i = 0; i < 10 + seed % 10; ++i)
            text += gbk->fromUnicode(QString::fromUtf8(Paragraphs[2]));
        m += "Content-Type: multipart/alternative; boundary=\"alt-" + std::to_string(seed) + "\"\r\n\r\n";
        m += "--alt-" + std::to_string(seed) + "\r\nContent-Type: text/plain; charset=gbk\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(text);
        m += "--alt-" + std::to_string(seed) + "\r\nContent-Type: text/html; charset=gbk\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" +
             base64Lines("<html><body><p>" + text + "</p></body></html>");
        m += "--alt-" + std::to_string(seed) + "--\r\n";
        break;
    }
    default: {
        QByteArray data;
        // Binary data of 6000 + seed * 97 bytes from a fixed pattern. Example: seed 3 gives 6291
        // bytes named with the non-ASCII name (3 % 8 == 3), and seed 7 gives 6679 bytes named
        // "report-7.pdf".
        for (int i = 0; i < 6000 + seed * 97; ++i)
            data += char((i * 7 + seed) & 0xff);
        const std::string name = seed % 8 == 3 ? "Bericht Übersicht.pdf" : "report-" + std::to_string(seed) + ".pdf";
        m += "Content-Type: multipart/mixed; boundary=\"mix-" + std::to_string(seed) + "\"\r\n\r\n";
        m += "--mix-" + std::to_string(seed) + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
             "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + qp(body);
        // The file name goes in RFC 2231 form, percent-encoded UTF-8, so the non-ASCII name
        // survives in a header.
        m += "--mix-" + std::to_string(seed) + "\r\nContent-Type: application/pdf\r\n"
             "Content-Disposition: attachment; filename*=UTF-8''" +
             QByteArray::fromStdString(name).toPercentEncoding().toStdString() +
             "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(data);
        m += "--mix-" + std::to_string(seed) + "--\r\n";
        if (attachments)
            attachments->push_back({name, std::uint32_t(data.size())});
        break;
    }
    }
    return m;
}

namespace {

// A header's text as encoded words of at most 45 bytes each, split between characters, folded.
std::string foldedEncodedWords(const std::string& utf8)
{
    if (utf8.empty())
        return std::string();
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so each
        // word ends before a character's lead byte. Example: if byte 45 continues a character that
        // started at 44, the first word takes 44 bytes.
        std::size_t end = std::min(utf8.size(), at + 45);
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xc0) == 0x80)
            --end;
        // Words after the first go on a continuation line starting with a space, which folds the
        // header.
        if (!out.empty())
            out += "\r\n ";
        out += encodedWord(utf8.substr(at, end - at));
        at = end;
    }
    return out;
}

// `count` bytes of plain text in lines.
std::string fillerText(std::size_t count)
{
    // Returns exactly count bytes: lines of at most 70 text characters plus CRLF, and a last
    // remainder of one or two bytes as spaces.
    static const std::string words = "the figures of the older archive are kept as they were written ";
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        const std::size_t left = count - out.size();
        if (left <= 2) {
            out.append(left, ' ');
            break;
        }
        // Each pass writes min(left, 72) bytes. Example: count 150 gives passes of 72, 72 and then
        // 6 (4 characters plus CRLF).
        const std::size_t line = std::min<std::size_t>(left, 72) - 2;
        for (std::size_t i = 0; i < line; ++i)
            out += words[(out.size() + i) % words.size()];
        out += "\r\n";
    }
    return out;
}

} // namespace

// Like realisticMessage() but the total length is steered: a marker is placed after the text part
// and replaced by filler sized to make the message exactly size bytes.
std::string messageOfSize(int seed, const std::string& from, const std::string& to, const std::string& subject,
                          std::int64_t time, const std::vector<std::pair<std::string, std::uint32_t>>& attachments,
                          std::size_t size)
{
    // A marker with control bytes, so it cannot occur in the generated headers or text and find()
    // lands on it.
    static const std::string fill = "\x01" "fill" "\x01";
    const std::string boundary = "part-" + std::to_string(seed);
    std::string m;
    m += "Return-Path: <" + from + ">\r\n";
    m += "Message-ID: <older-" + std::to_string(seed) + "@mail.example.net>\r\n";
    m += "Date: " + QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::RFC2822Date).toStdString() + "\r\n";
    m += "From: " + from + "\r\n";
    m += "To: " + to + "\r\n";
    if (!subject.empty())
        m += "Subject: " + foldedEncodedWords(subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    std::string text;
    for (int i = 0; i < 2 + seed % 5; ++i)
        text += QByteArray(Paragraphs[(seed + i) % 4]).replace("\n", "\r\n").toStdString();
    const std::string textHeaders = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    // Without attachments the message is a single 8bit text part; otherwise text and attachments
    // share one multipart/mixed.
    if (attachments.empty()) {
        m += textHeaders + text + fill;
    } else {
        m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        m += "--" + boundary + "\r\n" + textHeaders + text + fill + "\r\n";
        for (const auto& a : attachments) {
            QByteArray data;
            data.reserve(int(a.second));
            for (std::uint32_t i = 0; i < a.second; ++i)
                data += char((i * 13 + std::uint32_t(seed)) & 0xff);
            m += "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n"
                 "Content-Disposition: attachment; filename*=UTF-8''" +
                 QByteArray::fromStdString(a.first).toPercentEncoding().toStdString() +
                 "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(data);
        }
        m += "--" + boundary + "--\r\n";
    }
    // Length without the marker. When size is not above it, the filler is empty and the message
    // stays longer than size.
    const std::size_t bare = m.size() - fill.size();
    m.replace(m.find(fill), fill.size(), fillerText(size > bare ? size - bare : 0));
    return m;
}

// Generated mails use ids 1..mailCount; the special mails use the named constants and are appended
// after them.
Content standard(int mailCount)
{
    Content c;
    c.folders = {
        folderRow(AliceAccount, 1, 1, 1, "alice@example.com", "alice@example.com", 1),
        folderRow(AliceInbox, AliceAccount, 0, 1, "Inbox", "alice@example.com/Inbox", 1),
        folderRow(AliceSent, AliceAccount, 0, 1, "Sent", "alice@example.com/Sent", 1),
        folderRow(AliceProjects, AliceInbox, 0, 1, "Projects", "alice@example.com/Inbox/Projects", 1),
        folderRow(AliceProjects2026, AliceProjects, 0, 1, "2026 报告", "alice@example.com/Inbox/Projects/2026 报告", 1),
        folderRow(BobAccount, 1, 1, 2, "bob@example.org", "bob@example.org", 2),
        folderRow(BobInbox, BobAccount, 0, 2, "INBOX", "bob@example.org/INBOX", 2),
        folderRow(BobArchive, BobAccount, 0, 2, "Archive", "bob@example.org/Archive", 2),
        folderRow(LooseFolder, 1, 0, 0, "Loose", "Loose", 0),
    };
    const std::uint32_t ordinaryFolders[] = {AliceInbox, AliceSent, AliceProjects, AliceProjects2026, BobInbox,
                                             BobArchive};
    const char* const subjects[] = {"Quarterly figures", "Compte rendu de la réunion", "项目进度会议通知",
                                    "Änderungen im Bericht"};
    std::uint32_t attachmentId = 1;
    for (int i = 1; i <= mailCount; ++i) {
        Mail mail;
        CMailInfo& r = mail.row;
        r.uDbMailUid = std::uint32_t(i);
        // i % 6 picks the folder; indices 4 and 5 are the IMAP account's folders. Example: i = 4
        // gives the IMAP inbox, IMAP uid "104" and the IMAP account folder, while i = 1 gives the
        // first account's Sent folder and uid "UID7001".
        r.uFolderID = ordinaryFolders[i % 6];
        const bool imap = r.uFolderID == BobInbox || r.uFolderID == BobArchive;
        r.uAccountFolderID = imap ? BobAccount : AliceAccount;
        r.sMailUid = imap ? std::to_string(100 + i) : "UID" + std::to_string(7000 + i);
        // Mails are one hour apart, in id order.
        r.cMailTime = 1772524800 + i * 3600;
        r.sSubject = std::string(subjects[i % 4]) + " #" + std::to_string(i);
        r.sSender = i % 2 ? "\"Carol Sender\" <carol@example.net>" : "李明 <liming@example.cn>";
        r.sReceiver = imap ? "bob@example.org" : "alice@example.com";
        r.sCcReceiver = i % 5 == 0 ? "dave@example.net" : "";
        r.rAdudStar = i % 7 == 0;
        r.iMailStatus = std::uint16_t(i % 3 == 0 ? 0 : 1);
        std::vector<std::pair<std::string, std::uint32_t>> attached;
        // Because realisticMessage() takes i as its seed, only mails with i % 4 == 3 carry an
        // attachment, and those get attachment rows.
        mail.message = realisticMessage(i, r.sSender, r.sReceiver, r.sSubject, &attached);
        // The recorded size is the generated message's byte length, so ordinary mails match their
        // files.
        r.rAdudSize = std::uint32_t(mail.message.size());
        r.uHaveAttach = !attached.empty();
        for (const auto& a : attached) {
            r.sAttachName += (r.sAttachName.empty() ? "" : ";") + a.first;
            CAttachmentInfo info;
            // Attachment ids run from 1 across all mails, in mail order.
            info.uAttachmentId = attachmentId++;
            info.uDbMailUid = r.uDbMailUid;
            info.uFolderID = r.uFolderID;
            info.uAttachmentSize = a.second;
            info.sAttachmentName = a.first;
            info.uTime = r.cMailTime;
            info.sSubject = r.sSubject;
            info.sSender = r.sSender;
            c.attachments.push_back(info);
        }
        c.mails.push_back(mail);
        // Extension rows only for i % 4 == 1, i.e. mails 1, 5, 9, …; of those, i % 8 == 1 (1, 9,
        // …) also get a sent list.
        if (i % 4 == 1) {
            CMailExtendInfo e;
            e.uDbMailUid = r.uDbMailUid;
            e.sPCFlag = "PC-" + std::to_string(i);
            e.sSentList = i % 8 == 1 ? "x@example.net;y@example.net" : "";
            c.extends.push_back(e);
        }
    }

    // Returns a reference into c.mails; the next push_back can move the vector's storage, so each
    // caller finishes editing before the next call.
    auto special = [&](std::uint32_t id, std::uint32_t folder, const std::string& subject) -> Mail& {
        Mail mail;
        mail.row.uDbMailUid = id;
        mail.row.uFolderID = folder;
        mail.row.sSubject = subject;
        mail.row.sSender = "special@example.com";
        mail.row.cMailTime = 1772600000;
        mail.message = realisticMessage(int(id), "special@example.com", "alice@example.com", subject, nullptr);
        mail.row.rAdudSize = std::uint32_t(mail.message.size());
        c.mails.push_back(mail);
        return c.mails.back();
    };
    special(MailDeleted, AliceInbox, "deleted for good").row.iDelFalg = 2;
    special(MailTypeThree, AliceInbox, "type three").row.iMailType = 3;
    special(MailInAccountRoot, LooseFolder, "in a folder without an account");
    // Folder 4242 is not among the folders, so write() adds no folder map row for this mail.
    special(MailWithoutFolder, 4242, "its folder is gone");
    {
        Mail& m = special(MailImapShortFile, BobInbox, "short IMAP file");
        // 993 bytes against a recorded size of 1000; the next case differs by one byte, 994.
        m.message.assign(993, 'x');
        m.row.rAdudSize = 1000;
        m.row.sMailUid = "98";
    }
    {
        Mail& m = special(MailImapExactFile, BobInbox, "IMAP file just long enough");
        m.message.assign(994, 'x');
        m.row.rAdudSize = 1000;
        m.row.sMailUid = "99";
    }
    {
        Mail& m = special(MailImapMissingFile, BobArchive, "IMAP file missing");
        m.writeFile = false;
        m.row.rAdudSize = 6;
        m.row.sMailUid = "150";
    }
    {
        // Explicit lengths keep the zero bytes inside the strings; the sender's 33 bytes take in
        // the literal's terminating zero byte as well.
        Mail& m = special(MailHostile, AliceInbox, std::string("tab\there\fform feed\r\nbreak \\n zero\0after", 39));
        m.row.sSender = std::string("\"Evil\tName\" <evil@example.com>\n\f", 33);
        m.row.sReceiver = "a@example.com\\";
        m.row.sAttachName = std::string("x\0y.exe", 7);
    }
    {
        std::string huge;
        huge.reserve(2 * 1024 * 1024);
        // Appends whole phrases until at least 2 MiB, so the subject ends slightly past that size.
        while (huge.size() < 2 * 1024 * 1024)
            huge += "Ünïcödé subject part with\ta tab and a\nbreak; ";
        special(MailHugeSubject, AliceProjects, huge);
    }
    {
        Mail& m = special(MailSmallImapNoFile, BobArchive, "small IMAP mail without file");
        m.writeFile = false;
        m.row.rAdudSize = 5;
        m.row.sMailUid = "160";
    }
    special(HighestMailId, AliceSent, "the highest id");

    CRuleInfo move;
    move.uRuleID = 1;
    move.uAccountID = AliceAccount;
    move.sRuleName = "Projects to their folder";
    move.uEnableRule = true;
    move.uSeqNum = 1;
    move.sSubjectRule = "项目;Projekt";
    move.uEnableSubject = true;
    // A size limit above the signed 32-bit range that still fits in 32 unsigned bits.
    move.uSize = 4000000000u;
    move.uEnableSize = true;
    move.uSizeLess = true;
    move.uRuleType = 1;
    move.uResultType = 2;
    move.uMoveFolderID = AliceProjects;
    move.uHasMove = true;
    CRuleInfo noMove;
    noMove.uRuleID = 2;
    noMove.uAccountID = BobAccount;
    noMove.sRuleName = "Newsletters";
    noMove.uSeqNum = 2;
    noMove.sSenderRule = "news@example.net";
    noMove.uEnableSender = true;
    // Names a move folder while uHasMove is left at its default.
    noMove.uMoveFolderID = 1;
    CRuleInfo orphan;
    orphan.uRuleID = 3;
    // Account 777 matches no account in this fixture.
    orphan.uAccountID = 777;
    orphan.sRuleName = "Rule of a removed account";
    orphan.uSeqNum = 3;
    c.rules = {move, noMove, orphan};

    CMailLabel work;
    work.uLabelID = 1;
    work.sLabelName = "Work";
    work.sShortcutKey = "W";
    work.sLabelColor = "#d0021b";
    work.uLabelSeq = 1;
    CMailLabel family;
    family.uLabelID = 2;
    family.sLabelName = "家庭";
    family.sLabelColor = "#4a90e2";
    family.uLabelSeq = 2;
    c.labels = {work, family};
    // References for mails 1, 4, 7, …; odd ids get label 1 and even ids label 2, e.g. mail 4 gets
    // label 2.
    for (std::uint32_t id = 1; id <= std::uint32_t(mailCount); id += 3)
        c.labelRefs.push_back({id, id % 2 ? 1u : 2u});
    c.labelRefs.push_back({2, 99});   // its label is gone

    // Includes a count above the signed 32-bit range and an entry for folder 4242, which does not
    // exist.
    c.imapNumbers = {{BobInbox, 100}, {BobArchive, 4000000000u}, {4242, 7}};
    // Includes a negative number and an entry for folder 4242.
    c.folderNumbers = {{BobInbox, 5}, {BobArchive, -6}, {4242, 9}};

    CImapCommand flagged;
    flagged.uCommandID = 1;
    flagged.uDbMailUid = 5;
    flagged.iType = 2;
    flagged.sMailUid = "105";
    flagged.uSrcFolderID = BobInbox;
    flagged.uDesFolderID = BobArchive;
    flagged.uAccountID = 2;
    flagged.uSize = 2048;
    CImapCommand noFolder;
    noFolder.uCommandID = 2;
    noFolder.uDbMailUid = 6;
    noFolder.iType = 1;
    noFolder.sMailUid = "106";
    // Source folder 5555 matches no folder row.
    noFolder.uSrcFolderID = 5555;
    CImapCommand deleted;   // deleted while offline: the server copy is to go
    deleted.uCommandID = 3;
    deleted.uDbMailUid = 4;
    deleted.iType = 1;
    deleted.sMailUid = "104";
    deleted.uSrcFolderID = BobInbox;
    deleted.uAccountID = 2;
    c.imapCommands = {flagged, noFolder, deleted};

    OldAccount alice;
    alice.name = "alice@example.com";
    alice.uid = 1;
    alice.password = "alice-secret";
    OldAccount bob;
    bob.name = "bob@example.org";
    bob.imap = true;
    bob.uid = 2;
    bob.password = "bob-secret";
    c.accounts = {alice, bob};
    return c;
}

bool writeMessageFile(const QString& folder, std::uint32_t id, const std::string& message, QString* error)
{
    // The relative path comes from MailFileStore for group "all" and the mail id; the parent
    // directory is created first so the open can succeed.
    const QString path = folder + QStringLiteral("/storage/") +
                         QString::fromStdString(MailFileStore::getMailRelativePath("all", int(id)));
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    // A short write counts as a failure just like a failed open.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(message.data(), qint64(message.size())) != qint64(message.size())) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

bool writeAccounts(const QString& folder, const std::vector<OldAccount>& accounts, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QDir().mkpath(folder + QStringLiteral("/config"));
    QSettings ini(folder + QStringLiteral("/config/config.ini"), QSettings::IniFormat);
    QStringList names;
    for (const auto& a : accounts) {
        const QString name = QString::fromStdString(a.name);
        // Account names are collected once each, in first-seen order, for the Account/user_name
        // list.
        if (!names.contains(name))
            names << name;
        // One section per account, named by the account name with an _IMAP or _POP suffix.
        const QString section = name + (a.imap ? QStringLiteral("_IMAP/") : QStringLiteral("_POP/"));
        ini.setValue(section + QStringLiteral("user_uid"), a.uid);
        ini.setValue(section + QStringLiteral("password"), QString::fromStdString(a.password));
        // Servers that answer nothing: the tests never reach them.
        ini.setValue(section + QStringLiteral("server_in"), QStringLiteral("127.0.0.1"));
        ini.setValue(section + QStringLiteral("port_in"), 9);
        ini.setValue(section + QStringLiteral("ssl_in"), false);
        ini.setValue(section + QStringLiteral("server_out"), QStringLiteral("127.0.0.1"));
        ini.setValue(section + QStringLiteral("port_out"), 9);
        ini.setValue(section + QStringLiteral("ssl_out"), false);
        if (!a.imap)
            ini.setValue(section + QStringLiteral("is_pub_mail"), a.publicMailbox ? 1 : 0);
        if (!a.displayName.empty())
            ini.setValue(section + QStringLiteral("display_name"), QStringLiteral("zedo-display-%1-name").arg(a.uid));
    }
    // Names joined by '|' with a trailing '|', e.g. two accounts give "a|b|".
    ini.setValue(QStringLiteral("Account/user_name"), names.join(QLatin1Char('|')) + QLatin1Char('|'));
    // sync() must put the file on disk before it is read back and patched below.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return fail(QStringLiteral("cannot write config.ini"));
    // Display names go in as raw UTF-8 bytes, which QSettings itself would escape.
    QFile file(folder + QStringLiteral("/config/config.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read config.ini back"));
    QByteArray bytes = file.readAll();
    file.close();
    for (const auto& a : accounts)
        if (!a.displayName.empty())
            bytes.replace(QStringLiteral("zedo-display-%1-name").arg(a.uid).toUtf8(), QByteArray::fromStdString(a.displayName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return fail(QStringLiteral("cannot write config.ini"));
    return true;
}

bool writeFolderNumbers(const QString& folder, const std::map<int, int>& numbers, QString* error)
{
    QDir().mkpath(folder + QStringLiteral("/config"));
    CqrFileOject table;
    // The CqrFileOject is closed only on success.
    if (!table.open(folder + QStringLiteral("/config/marrow.conf")) || !table.writeTable(numbers)) {
        if (error)
            *error = QStringLiteral("cannot write the folder-number table");
        return false;
    }
    table.close();
    return true;
}

bool write(const QString& folder, const Content& c, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QDir().mkpath(folder);
    const QString storePath = folder + QStringLiteral("/mailDb.fdb");
    // Any earlier store file is removed so the file written below holds only this content.
    QFile::remove(storePath);
    OldStoreFile store(c.offsetWidth);
    store.setDescriptorsAfterRows(c.descriptorsAfterRows);
    std::map<std::uint32_t, std::uint32_t> folderOids, mailOids;
    // Folders and mails go in first so their object ids are known to the map and attachment rows
    // that follow.
    for (const auto& f : c.folders)
        folderOids[f.uFolderId] = store.add(f);
    for (const auto& mail : c.mails)
        mailOids[mail.row.uDbMailUid] = store.add(mail.row);
    for (const auto& mail : c.mails) {
        const auto folderOid = folderOids.find(mail.row.uFolderID);
        // Mails whose folder is not in the content get no folder map row.
        if (folderOid != folderOids.end())
            store.addMailFolderMap(mail.row, mailOids[mail.row.uDbMailUid], folderOid->second);
    }
    for (const auto& a : c.attachments) {
        const std::uint32_t oid = store.add(a);
        const auto mailOid = mailOids.find(a.uDbMailUid);
        // An attachment whose mail is not in the content is mapped with mail object id 0.
        store.addMailAttachMap(a, mailOid == mailOids.end() ? 0 : mailOid->second, oid);
    }
    // Starts as the poisoned ids; each one already served by an extension row is removed, leaving
    // those that still need a row.
    std::vector<std::uint32_t> unextended = c.poisonMailIds;
    for (const auto& e : c.extends) {
        const std::uint32_t oid = store.add(e);
        const auto poisoned = std::find(unextended.begin(), unextended.end(), e.uDbMailUid);
        // Every extension row belonging to a poisoned mail is damaged; a failed damage aborts the
        // write before anything is saved.
        if (std::find(c.poisonMailIds.begin(), c.poisonMailIds.end(), e.uDbMailUid) != c.poisonMailIds.end() &&
            !store.damageEncryptedPassword(oid))
            return fail(QStringLiteral("cannot damage the extension row of mail %1").arg(e.uDbMailUid));
        // Only the first matching entry is erased, so an id listed twice in poisonMailIds also
        // gets a fresh row below. Example: poisoned {5, 12} with mail 5 already extended leaves
        // 12, which gets a new empty row.
        if (poisoned != unextended.end())
            unextended.erase(poisoned);
    }
    for (const std::uint32_t id : unextended) {   // a poisoned mail gets an extension row to carry the damage
        CMailExtendInfo e;
        e.uDbMailUid = id;
        if (!store.damageEncryptedPassword(store.add(e)))
            return fail(QStringLiteral("cannot damage the extension row of mail %1").arg(id));
    }
    for (const auto& r : c.rules)
        store.add(r);
    for (const auto& a : c.accounts)
        store.addAuthority(std::uint32_t(a.uid), "user");
    for (const auto& l : c.labels)
        store.add(l);
    for (const auto& r : c.labelRefs)
        store.add(r);
    for (const auto& n : c.imapNumbers)
        store.add(n);
    for (const auto& i : c.imapCommands)
        store.add(i);
    store.addVersion(3);
    QString why;
    // The store is saved before the other files, so a later failure still leaves mailDb.fdb on
    // disk.
    if (!store.save(storePath, &why))
        return fail(why);

    for (const auto& mail : c.mails)
        if (mail.writeFile && !writeMessageFile(folder, mail.row.uDbMailUid, mail.message, error))
            return false;
    // config.ini is written only when there are accounts.
    if (!c.accounts.empty() && !writeAccounts(folder, c.accounts, error))
        return false;
    if (c.writeFolderNumbers && !writeFolderNumbers(folder, c.folderNumbers, error))
        return false;
    return true;
}

} // namespace OldStoreFixture
