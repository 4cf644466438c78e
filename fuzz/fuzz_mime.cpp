// A whole message through the MIME reader: tree, header fields, bodies, and every attachment and
// inline part taken out of one reading of the message, as the reader and "save all" do.
#include "mime/MimeMessage.h"
#include "tessel/SafeText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(data), int(size));
    const marrow::mime::ParsedMail mail = marrow::mime::parse(raw);
    marrow::mime::parseHeadersOnly(raw);
    const marrow::mime::MessageParts parts(raw);
    for (const auto& a : mail.attachments) {
        parts.data(a.index);
        if (!a.contentId.isEmpty()) {
            QString type;
            parts.byContentId(a.contentId, &type);
        }
        SafeFileName(a.name);
        SafeDisplayText(a.name);
    }
    SafeDisplayText(mail.subject);
    SafeDisplayText(mail.from);
    // The one-reading numbering is the same as parse()'s.
    if (mail.ok && !mail.error.startsWith(QLatin1String("The message body could not be read"))
        && parts.count() != mail.attachments.size())
        __builtin_trap();
    return 0;
}
