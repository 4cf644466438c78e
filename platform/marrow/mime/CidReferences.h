#pragma once
// The cid: references of an HTML body (RFC 2392) and the parts they name. One rule decides which parts
// are the body's own pictures (kept out of the attachment lists and counts) and which references the
// reader points at the pictures' files: a reference names a part only by its whole id, so "cid:ab_1234"
// never names the parts "ab_1" or "ab_12"; and only a URL the browser loads as a picture is a reference.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace marrow::mime {

struct CidReference {
    int start = 0;    // position of the URL ("cid:..." as written, character references included) in the HTML
    int length = 0;   // the URL's length as written
    QString id;       // the Content-ID it names: character references and %HH undone, without angle brackets
    bool picture = true;   // pictureUrls(): false for a URL loaded beside the pictures (lowsrc, <link href>)
};

// Every cid: URL of the HTML that a browser loads as a picture, in the order written: the src, srcset,
// background and poster attributes (and an SVG image's href), and url(...) in style attributes and in
// <style> sheets. A quoted URL runs to the end of its attribute value or string, so an id may hold a space,
// a quote or brackets; an unquoted CSS url() and a srcset candidate are read as a browser reads them (one
// holding a blank, a quote or "(" loads nothing). A "cid:" in text, comments, scripts, titles, links or other
// attributes is none.
QVector<CidReference> cidReferences(const QString& html);

// Every URL of the HTML that a browser loads as a picture, read by the same rule as cidReferences(), of
// any scheme (cid:, file:, http:, a relative path, ...), and the other URLs a page loads by itself (a lowsrc,
// a <link>'s href; `picture` false): `id` holds the URL as read (character references and CSS escapes
// undone, surrounding white space dropped), `start` and `length` where it is written.
QVector<CidReference> pictureUrls(const QString& html);

// The id a Content-ID header value gives a part: what stands inside its angle brackets, with the comments
// and white space around them (RFC 5322 CFWS) dropped. A value without brackets is taken as written, less
// the white space and comments that end it.
QByteArray messageIdOf(const QByteArray& value);

// Finds the part a reference names among the parts' Content-IDs (without angle brackets). An id written
// exactly as the part's wins; otherwise one that differs only in letter case, as some mailers change the
// case of the ids they write into the HTML (the first such part). Each id is looked up, not compared with
// every part.
class ContentIdLookup {
public:
    explicit ContentIdLookup(const QStringList& contentIds);
    // The index of the part; -1 when none.
    int partOf(const QString& referenceId) const;

private:
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
};

// As ContentIdLookup, for a single reference.
int partOfReference(const QString& referenceId, const QStringList& contentIds);

// Whether a part of this type is shown inside the body when the HTML names it: pictures only; a
// document, a program or anything else the HTML names stays an attachment the person sees.
bool isPictureType(const QString& contentType);

// For each part (by its Content-ID, empty when it has none, and its content type) whether it is one of
// the body's own pictures: a picture that a cid: reference of the HTML names.
QList<bool> inlineParts(const QString& html, const QStringList& contentIds, const QStringList& contentTypes);

// The HTML with each reference to one of the body's pictures (as inlineParts() decides) replaced by the
// URL `urlOfPart` gives for that part, made in one pass. `urlOfPart` is asked once per part; an empty
// URL leaves that part's references as written. The URL must need no escaping in an attribute or a style
// sheet (percent-encoded).
QString withPictureUrls(const QString& html, const QStringList& contentIds, const QStringList& contentTypes,
                        const std::function<QString(int part)>& urlOfPart);

} // namespace marrow::mime
