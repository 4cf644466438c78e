// The HTML clean-up before display in the reader and the composer, and the HTML-to-text reading.
#include "gantry/TextHelpers.h"
#include "mime/MimeMessage.h"
#include "tessel/TextUtil.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString html = CompatHtml(bytes, QStringLiteral("UTF-8"));
    CompatHtml(bytes, QStringLiteral("gbk"));
    Html2Text(html);
    DecodeHtmlEntities(QString::fromUtf8(bytes));
    marrow::mime::plainTextToHtml(QString::fromUtf8(bytes));
    return 0;
}
