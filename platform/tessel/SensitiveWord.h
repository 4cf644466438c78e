#pragma once
// A small checker of sensitive words: the user's word list (a setting, empty by default) and a check
// of a text against it. Matching is case-insensitive and finds a word inside longer words too.
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QVector>

class SensitiveWord {
public:
    static SensitiveWord* Instance();

    // The words to look for; blank entries are dropped, each word kept once (first spelling).
    void setWords(const QStringList& words);
    QStringList words() const;
    // The word list as the setting stores it: words separated by line breaks, commas or semicolons.
    static QStringList parseWordList(const QString& setting);

    // True when text holds sensitive words; each word found is appended to found once, in list order.
    bool CheckSensitiveWords(const QString& text, QStringList& found) const;

    // Where the words occur in text: (start, length) runs in text order, overlapping or touching
    // occurrences of several words joined into one run.
    QVector<QPair<int, int>> occurrences(const QString& text) const;
    // text with each run of sensitive words replaced by "**".
    QString maskText(const QString& text) const;
    // The same for an HTML text: only what a reader sees is looked at and masked (text between tags,
    // an entity counting as its one character, words running across tags found too); tags, attribute
    // values, comments, scripts and style sheets are left as they are.
    QString maskHtml(const QString& html) const;

private:
    SensitiveWord() = default;
    mutable QMutex m_mutex;
    QStringList m_words;
};
