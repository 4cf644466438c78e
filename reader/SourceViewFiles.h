#pragma once
// The files behind "View mail source code" and "View mail html code". The text goes into the
// program's own folder "<data root>/tmp/source" (mode 0700) as a new ".txt" file of mode 0600 that
// the desktop's text viewer opens; the reader that made a file removes it when it closes, and the
// program empties the folder when it starts and when it ends.
#include <QString>

namespace SourceViewFiles {

// The folder, made and set to 0700 when needed; empty (with the reason) when it cannot be private.
QString folder(QString* error = nullptr);
// Writes `text` as UTF-8 into a new uniquely named ".txt" file of the folder and returns its path;
// empty (with the reason) when no private file could be written.
QString write(const QString& text, QString* error = nullptr);
// Removes a file this unit wrote; anything outside the folder is left alone.
bool remove(const QString& path);
// Removes every file left in the folder (by a reader that never closed, or a killed run); the count.
int removeLeftovers();

} // namespace SourceViewFiles
