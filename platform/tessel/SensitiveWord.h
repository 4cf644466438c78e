#pragma once
// A small checker of sensitive words: the user's word list (a setting, empty by default) and a check
// of a text against it. Matching is case-insensitive and finds a word inside longer words too.
#include <QMutex>
#include <QStringList>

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

private:
    SensitiveWord() = default;
    mutable QMutex m_mutex;
    QStringList m_words;
};
