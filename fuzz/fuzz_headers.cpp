// Header fields on their own: the input's lines become the values of a message's address, date,
// subject and content fields (RFC 2047 words, RFC 2231 parameters, address lists, dates).
#include "mime/MimeMessage.h"
#include "tessel/SafeText.h"

#include <QList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    marrow::mime::decodeHeaderText(input);
    SafeFileName(QString::fromUtf8(input));
    SafeDisplayText(QString::fromUtf8(input));

    const QList<QByteArray> lines = input.split('\n');
    static const char* const names[] = {"From", "To", "Cc", "Date", "Subject", "Content-Type",
                                        "Content-Disposition", "Reply-To", "Message-ID", "References"};
    QByteArray raw;
    for (int i = 0; i < 10; ++i) {
        const QByteArray value = lines.value(i % qMax(1, lines.size()));
        raw += QByteArray(names[i]) + ": " + value + "\r\n";
    }
    raw += "\r\nbody\r\n";
    marrow::mime::parse(raw);
    return 0;
}
