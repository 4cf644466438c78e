#pragma once
// The pictures of an outgoing body that stand on this computer: the composer shows them from local files
// (the inline parts of the mail it quotes, a reopened draft's own parts, a picture the person inserted),
// but a recipient can load none of them, and the URL names a path of the person's disk. Each such picture
// travels as a part of the message, named by a Content-ID, and its references point at "cid:".
//
// Mail content is hostile: a received mail may carry <img src="file:///..."> itself, and a reply quotes
// it. So only files the composer vouches for are read: those inside the folders or equal to the files it
// names (the inline part folder of the mail it was opened from, the pictures the person inserted). Every
// other local reference is dropped from what is sent; nothing else of the disk is ever read.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace marrow::mime {

// No picture larger than this is read into a message.
constexpr qint64 kMaxLocalPictureBytes = 32 * 1024 * 1024;

struct EmbeddedPicture {
    QString path;          // the file read (its real path)
    QString contentId;     // without angle brackets
    QString name;          // the file's name, for the part's Content-Disposition
    QString contentType;   // "image/png"
    QByteArray data;
};

struct LocalPictures {
    QString html;                    // the body with every local picture reference rewritten
    QList<EmbeddedPicture> pictures; // one per file, in the order the body first names them
    QStringList refused;             // local references outside what the composer vouches for, or that
                                     // load no picture shown today (a lowsrc, a <link>'s href): dropped unread
    QStringList unreadable;          // vouched-for pictures that could not be read (dropped): missing,
                                     // unreadable, too large or no picture
};

// Whether a picture URL names a file on this computer: a file: URL (without a host, or "localhost"), an
// absolute path, or a drive letter path, read as a browser reads it (tabs and line breaks anywhere in it
// dropped). The path it names is put in *path (empty for a drive letter).
bool isLocalPictureUrl(const QString& url, QString* path = nullptr);

// The body's local pictures as parts: `sources` are the files and folders they may be read from. Each is
// typed by its bytes (by its name only when its bytes name no type) and must be a picture.
// Every local URL the body loads by itself (its pictures, a lowsrc, a <link>'s href) is rewritten.
// Content-IDs are new ones of the domain `idDomain`. A body without local pictures comes back unchanged.
LocalPictures embedLocalPictures(const QString& html, const QStringList& sources, const QString& idDomain,
                                 qint64 maxPictureBytes = kMaxLocalPictureBytes);

} // namespace marrow::mime
