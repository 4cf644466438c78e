#pragma once
// One part of the shown mail, as a mail view hands it to its web view (inline images and the like).
#include <QByteArray>
#include <QString>
#include <functional>

struct MailPart {
    QByteArray bytes;
    QString contentType;   // e.g. "image/png"; empty means "application/octet-stream"
};

// Looks up a part of the current mail by its Content-ID (without angle brackets).
// Returns false when the mail has no such part.
using MailPartResolver = std::function<bool(const QString& contentId, MailPart& part)>;
