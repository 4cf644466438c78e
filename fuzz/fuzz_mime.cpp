// A whole message through the MIME reader: tree, header fields, bodies, and every attachment and
// inline part extracted to memory.
#include "mime/MimeMessage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(data), int(size));
    const marrow::mime::ParsedMail mail = marrow::mime::parse(raw);
    marrow::mime::parseHeadersOnly(raw);
    for (const auto& a : mail.attachments) {
        marrow::mime::attachmentData(raw, a.index);
        if (!a.contentId.isEmpty()) {
            QString type;
            marrow::mime::partByContentId(raw, a.contentId, &type);
        }
        marrow::mime::sanitizeFileName(a.name);
    }
    return 0;
}
