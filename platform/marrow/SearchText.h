#pragma once
// The text of the word index and the queries on it. The index splits words as SQLite's unicode61
// tokenizer does (case and accents folded); Chinese, Japanese and Korean text has no spaces between words,
// so each run of it is stored as overlapping pairs of characters (and its last character alone), which
// lets any part of such a run be found. What a person types is searched term by term (terms are separated
// by spaces, every term must occur): a term matches where its words follow each other, its last word as
// the start of a word ("cafe" finds "Café", "rech" finds "Rechnung"), its CJK characters anywhere inside
// a run ("销售" finds "本季度销售额").
#include <QString>
#include <QStringList>

namespace SearchText {

// True for the characters of scripts written without spaces (Han, kana, Hangul).
bool isCjk(uint ucs4);
// The form of a text that the word index stores.
QString indexForm(const QString& text);
// The full-text query for a search key over the given index columns; empty when the key holds nothing
// that can be searched (only punctuation). Built from the key's words only: the key never steers the
// query's syntax.
QString matchQuery(const QString& key, const QStringList& columns);

}
