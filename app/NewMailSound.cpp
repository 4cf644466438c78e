/*
 * Plays the new-mail sound by starting an external player on a disk copy of the sound in the
 * program's resources. play looks up the player, has soundFile write the copy into the data root
 * when needed, then reuses the caller's QProcess, stopping any sound still playing first.
 */
#include "NewMailSound.h"

#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace NewMailSound {

QString player()
{
    // paplay is tried before aplay, and the first one found on PATH is returned.
    for (const char* name : {"paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString soundFile()
{
    const QString target = GetDataRoot() + QStringLiteral("/config/newmail.wav");
    QFile resource(QStringLiteral(":/rs/sound/newmail.wav"));
    if (!resource.exists())
        return QString();
    // An equal size counts as already written, so the copy happens on first use or when the sizes
    // differ.
    if (QFileInfo(target).size() == resource.size())
        return target;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(target);
    if (!resource.copy(target))
        return QString();
    // The copy gets owner read and write, so a later size mismatch can remove and rewrite it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

bool play(QProcess*& process)
{
    const QString program = player();
    if (program.isEmpty())
        return false;
    const QString file = soundFile();
    if (file.isEmpty()) {
        LOG_INFO(0, "new-mail sound: the sound file could not be written");
        return false;
    }
    if (!process)
        process = new QProcess;
    // A sound still playing is killed and waited for up to one second before the process is
    // started again.
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    QStringList arguments;
    // Only aplay gets -q; paplay gets the file alone.
    if (QFileInfo(program).fileName() == QLatin1String("aplay"))
        arguments << QStringLiteral("-q");
    arguments << file;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments, QIODevice::ReadOnly);
    return true;
}

} // namespace NewMailSound
