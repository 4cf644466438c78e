#pragma once
// Text helpers shared by every subsystem: mail addresses, HTML to text, number and string conversion.
#include <QString>
#include <QStringList>
#include <string>

// "Name <a@b.c>" -> "Name"; a bare address gives its local part; quotes around the name are dropped.
QString EMailShowName(const QString& address);
// "Name <a@b.c>" -> "a@b.c"; a bare address is returned trimmed.
QString EMailAddress(const QString& address);
// Plain text of an HTML fragment: tags, scripts and styles dropped, entities decoded, blocks as lines,
// quoted lines marked with ">" per quote level, a mail link's name followed by its <address>.
QString Html2Text(const QString& html);
// Removes every block of text from an opening tag of one of `names` (lower case) to the first closing tag of
// the same name after it: "<script ...> ... </script>". With blanksInTags, "< script" and "< / script >"
// count too and the block ends at the first closing tag after the name; without, the opening tag must be
// closed by ">" and the closing tag is "</name>" with blanks only before its ">". An opening tag without
// its closing tag stays. Linear in the length of the text, whatever it holds.
QString RemoveTagBlocks(const QString& html, const QStringList& names, bool blanksInTags);
// Decodes named (&amp; &lt; &nbsp; ...) and numeric (&#20320; &#x597D;) entities; unknown ones stay as they are.
QString DecodeHtmlEntities(const QString& text);

namespace CTrans {
QString StdString2QString(const std::string& text);
std::string QString2StdString(const QString& text);
// Decimal text of a 64-bit value; width/fill/max are accepted for callers' sake (width <= 0: no padding).
std::string ITOS(long long value, int width = -1, int base = -1, char fill = ' ', int maxLength = 8192);
// A 64-bit number from decimal text; leading blanks and a sign allowed; stops at the first non-digit; 0 when none.
long long STOI(const std::string& text);
}
