#pragma once
// Names and texts made from mail content, made safe to create as files and to show.
#include <QString>

// The one cleaner for every file name made from mail (attachment names, export names made from
// subjects, files a report carries): control characters (C0, DEL, C1), line and paragraph
// separators and invisible format characters (direction overrides, isolates and marks, zero-width
// characters, the byte-order mark) are dropped, so "txt\u202Eexe.txt" cannot pass for another suffix;
// "/", "\\" and the characters file systems refuse become "_"; ".." becomes "."; leading dots and
// blanks and trailing dots and blanks go; device names (CON, NUL, COM1, ...) get a "_" in front; the
// name is cut to 200 UTF-8 bytes keeping its suffix. Nothing usable left: fallback.
QString SafeFileName(const QString& name, const QString& fallback = QStringLiteral("attachment"));

// Mail text (a subject, a display name, an address entry) as it may be shown on one line: direction
// overrides, embeddings, isolates and marks, zero-width characters, the byte-order mark and other
// invisible format characters are dropped (a zero-width joiner inside an emoji sequence stays), so
// nothing in the text can reorder what is shown after it; tabs and line breaks become blanks and
// other control characters are dropped. Text with none of these comes back unchanged.
QString SafeDisplayText(const QString& text);

// The invisible format characters SafeDisplayText drops: direction controls, zero-width characters,
// the byte-order mark and the like (not counting the emoji joiner rule).
bool IsInvisibleFormatChar(char16_t c);
