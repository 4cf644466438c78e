#pragma once
// Folders for print temporaries (the PDF of a printed mail and its page images).
#include <QString>

// "<data root>/print", created on first use; no trailing separator.
QString PrintAppDataDir();
// A new, empty folder with a unique name under `parent` (created when missing); empty on failure.
QString MakeUniqueDir(const QString& parent);
