#include "MailReaderState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace MailReaderState {

Step stepFor(int id, int currentId, int state, bool isGroupId)
{
    if (id == currentId && state == Shown)
        return Step::Nothing;
    if (id == -1 || id == 0 || isGroupId)
        return Step::Ignore;
    return Step::Show;
}

QString writeTextFile(const QString& text, QString* error)
{
    // The temporary file only reserves a unique name; the ".txt" file next to it is the one used,
    // so the desktop picks its text viewer whatever the mail holds.
    QTemporaryFile reserve(QDir::tempPath() + QStringLiteral("/zedo-mail-XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        if (error)
            *error = reserve.errorString();
        return QString();
    }
    const QString path = reserve.fileName() + QStringLiteral(".txt");
    reserve.close();
    QFile::remove(reserve.fileName());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.close();
        file.remove();
        return QString();
    }
    file.close();
    return path;
}

} // namespace MailReaderState
