#pragma once
// The composer's rules without widgets: recipient entries and their validity, subject prefixes, the
// quote of the source mail, reply recipients, send checks and the record handed to the engine.
#include "marrow/MarrowTypes.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

class QByteArray;
class QMimeData;
class QUrl;

// Writer modes (MailWriterMode): how a composer starts.
enum MailWriterMode {
    WriterNew = 0,
    WriterReply = 1,
    WriterReplyWithAttachments = 2,
    WriterReplyAll = 3,
    WriterReplyAllWithAttachments = 4,
    WriterForward = 5,
    WriterEditAgain = 6,
    WriterOpenDraft = 7
};

namespace Composer {

// --- recipients ---------------------------------------------------------------------------------
// Entries of a recipient field's text, split at , ; and line breaks (not inside quotes or angle
// brackets), trimmed, empty ones dropped.
QStringList parseRecipients(const QString& text);
// The part of an entry that must be a mail address: the text inside its last <...>, else the whole.
QString addressToCheck(const QString& entry);
// Whether the text is a well-formed mail address (letters, digits and . _ , - runs before "@",
// a dotted domain ending in a letter or digit).
bool isValidAddress(const QString& address);
// The clipboard and drag formats of recipients ("application/x-addressList", "application/x-emailList"):
// QString values one after another as a default data stream writes them, no count. Reading stops at
// the end of the data; a damaged value ends it early.
QByteArray encodeAddressList(const QStringList& entries);
QStringList decodeAddressList(const QByteArray& data);
// Index of the first entry whose address is not valid; -1 when all are.
int firstInvalidEntry(const QStringList& entries);
// The form in which recipients are compared: the bare address, its domain in lower case.
QString addressKey(const QString& entry);
// Removes every entry whose address is the text's, in any letter case; an empty text removes nothing.
void removeAddresses(QStringList& list, const QString& text);

// Mass-to-single on: the To entries, then the Cc and Bcc entries whose address is not there yet.
QStringList massToSingleList(const QStringList& to, const QStringList& cc, const QStringList& bcc);
// Mass-to-single off: the To entries, then the entries of the mass list that were added while the
// mode was on (those not in `last`, the list the mode started with) and are not in To already.
QStringList toAfterMassToSingle(const QStringList& to, const QStringList& mass, const QStringList& last);

// --- subjects and quotes ------------------------------------------------------------------------
// "Re:" / "Fw:", translated only when the prefix-language setting is exactly "Chinese".
QString replyPrefix(const QString& prefixLanguage);
QString forwardPrefix(const QString& prefixLanguage);
// "%1 %2"; a subject that already starts with the same prefix is kept as it is (no "Re: Re:").
QString prefixedSubject(const QString& prefix, const QString& subject);

// The source mail of a reply, forward, edit or draft, as read from the engine.
struct SourceMail {
    QString sender;          // "Name <addr>"
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QDateTime time;
    QString body;            // decoded HTML, made safe for the editor
    QString charset;
};

// The body of a source mail as HTML for the composer: decoded from its charset (UTF-8 when empty
// or unknown); scripts, event handlers, frames and "javascript:" links removed, since mail content
// is hostile; plain text escaped.
QString safeSourceBody(const QByteArray& bytes, const QString& charset);
// The quote block repeating the source's sender, time, recipients, Cc and subject; every text from
// the mail is HTML-escaped.
QString quoteHtml(const SourceMail& source);
// The quoted original of a reply or forward: one blockquote with the header lines, then the source's
// body (its document head left out).
QString quotedOriginal(const SourceMail& source);
// The starting document of a composer: the answer's empty paragraphs, the signature block, the quote.
QString composedDocument(const QString& paragraphs, const QString& signature, const QString& quote);

// What a composer starts with for a mode (not for new mail).
struct InitialContent {
    QString subject;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString body;                 // set into the editor as the document (edit again, drafts)
    QString quote;                // the quoted original of a reply or forward (empty: none)
    bool sourceAttachments = false; // the source's attachments are added
    bool signature = true;        // the signature and the empty paragraphs follow
};
// ownAddress: the composing account's address (removed from reply-all recipients);
// autoQuote: the quote setting; prefixLanguage: the prefix-language setting.
InitialContent initialContent(int mode, const SourceMail& source, const QString& ownAddress, bool autoQuote,
                              const QString& prefixLanguage);
// The reply-all To list: the source's To, with its sender first unless already among them.
QStringList replyAllTo(const QString& sender, const QStringList& to);

// The empty paragraphs a new mail starts with, and those after a reply's or forward's signature.
QString newMailParagraphs(const QString& colour, const QString& size, const QString& family);
QString replyParagraphs(const QString& colour, const QString& size, const QString& family);
// The default signature block (the sender's address) for a composer's mail id; the link block is
// appended when both link and text are given. A stored signature is used as the user wrote it.
QString signatureHtml(int mailId, const QString& address, const QString& userSign, const QString& link,
                      const QString& linkText);

// --- sending and drafts -------------------------------------------------------------------------
// "name<address>" for the sender line; without a name, the address up to its "@".
QString senderText(const QString& name, const QString& address);
// Whether the text or the subject mentions an attachment word (case-insensitive).
bool mentionsAttachment(const QString& text, const QString& subject, const QString& word);

// What the composer holds, collected from its fields.
struct Fields {
    QString senderAddress;
    QString senderName;
    int accountId = -1;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    QList<QPair<QString, QString>> attachments;   // (path, shown name)
    bool readReceipt = false;
    bool massToSingle = false;
    int mailId = -1;
    // Where the body's local pictures may come from (the inline parts of the mail the composer started
    // from); any other local picture reference is left out of what is saved and sent.
    QStringList pictureSources;
};
// The engine record: on send the sender is "name<address>" and the read receipt travels; a draft
// carries the bare address and no read receipt.
MAIL_INFO toMailInfo(const Fields& fields, bool forSend, const QDateTime& now);

// --- mailto links ---------------------------------------------------------------------------------
// What a mailto link asks for: recipients from its path and its to, cc and bcc fields, a subject and
// a plain-text body (as the link carries them; never markup).
struct Mailto {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
};
// Empty for a link of another scheme.
Mailto parseMailto(const QUrl& url);
// Plain text as HTML paragraphs: escaped, line breaks kept.
QString plainTextHtml(const QString& text);

// --- the subject's length limit -------------------------------------------------------------------
// A text over `max` characters loses the run that ends at the cursor (what was just typed or pasted),
// or its end when the cursor stands before that run. The cut falls between whole characters as the
// reader sees them: never inside an emoji, a surrogate pair or a letter with its combining marks, so
// the kept text may be shorter than `max`. cursorAt: where the cursor goes in the kept text.
QString limitedText(const QString& text, int cursor, int max, int* cursorAt);

// --- copied files ---------------------------------------------------------------------------------
// The files a clipboard or a drop carries: the URLs of "text/uri-list", else those of the file
// managers' "x-special/gnome-copied-files" (a "copy" or "cut" line, then one URL a line). A URL that
// is not a local file gives an empty entry (the attachment strip skips it). Empty: no files at all.
QStringList copiedFiles(const QMimeData* data);

}
