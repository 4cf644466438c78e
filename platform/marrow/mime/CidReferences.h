#pragma once
// The cid: references of an HTML body (RFC 2392) and the parts they name. One rule decides which parts
// are the body's own pictures (kept out of the attachment lists and counts) and which references the
// reader points at the pictures' files: a reference names a part only by its whole id, so "cid:ab_1234"
// never names the parts "ab_1" or "ab_12".
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace marrow::mime {

struct CidReference {
    int start = 0;    // position of "cid:" in the HTML
    int length = 0;   // "cid:" and the whole id as written
    QString id;       // the Content-ID it names: percent-decoded, without angle brackets
};

// Every cid: URL written in the HTML (in attributes, quoted or not, in style sheets' url(...), anywhere
// a URL may stand), in the order written. A "cid:" inside a longer word ("acid:") is no reference.
QVector<CidReference> cidReferences(const QString& html);

// The index in `contentIds` (ids without angle brackets) of the part a reference names; -1 when none.
// An id written exactly as the part's wins; otherwise one that differs only in letter case, as some
// mailers change the case of the ids they write into the HTML (the first such part).
int partOfReference(const QString& referenceId, const QStringList& contentIds);

// Whether a part of this type is shown inside the body when the HTML names it: pictures only; a
// document, a program or anything else the HTML names stays an attachment the person sees.
bool isPictureType(const QString& contentType);

// For each part (by its Content-ID, empty when it has none, and its content type) whether it is one of
// the body's own pictures: a picture that a cid: reference of the HTML names.
QList<bool> inlineParts(const QString& html, const QStringList& contentIds, const QStringList& contentTypes);

} // namespace marrow::mime
