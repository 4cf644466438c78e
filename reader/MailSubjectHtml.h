#pragma once
// The rich text of the subject line: the subject with the search keys highlighted, over-long words
// broken so the label can wrap, and one coloured chip per mail label. Pure functions over plain values.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace MailSubjectHtml {

struct Label {
    QString color;   // anything QColor accepts
    QString name;
};

// Pixel width of a text in the label's font.
using TextWidth = std::function<int(const QString&)>;

// Subjects of 100 characters or more whose runs of letters exceed 100 get a blank after every 102
// characters of such a run (only in words at least 720 pixels wide). Works on plain text.
QString breakLongWords(const QString& subject, const TextWidth& width);

// The subject HTML-escaped, with every match of the keys wrapped in
// "<span style='background-color:#FFFF00;'>...</span>". Matching is case-insensitive and keeps the
// subject's own letters; among keys matching at the same place the earlier key wins; matches never
// overlap.
QString highlight(const QString& subject, const QStringList& keys);

// The chips of the labels, in order.
QString labelChips(const QList<Label>& labels);

// The whole label text: long words broken, keys highlighted (subject keys before text keys), chips.
QString build(const QString& subject, const QStringList& subjectKeys, const QStringList& textKeys,
              const QList<Label>& labels, const TextWidth& width);

} // namespace MailSubjectHtml
