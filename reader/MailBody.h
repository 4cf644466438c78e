#pragma once
// The body of a mail as the reading pane hands it to its view: the engine's HTML decoded to text, and
// the folder of the mail's inline parts that the view's network may read.
#include <QByteArray>
#include <QString>

class SafeMailPage;

namespace MailBody {

// The text of the engine's body bytes. The bytes are read as UTF-8 when they are well-formed UTF-8,
// otherwise in the named charset (through the charset fallback, so any name works).
QString decode(const QByteArray& bytes, const QString& charset);

// The body of a mail for the view. Returns 0 with the HTML, or the engine's non-zero answer while the
// body is not available (then `html` is empty).
int html(int mailId, QString& html);

// Where the engine keeps the copies of a mail's inline parts (which its body points at); empty
// without a running engine.
QString inlinePartFolder(int mailId);

// Lets the page's network serve the inline parts of this mail, and nothing of any other mail.
void admitInlineParts(SafeMailPage* page, int mailId);

} // namespace MailBody
