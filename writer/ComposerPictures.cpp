#include "ComposerPictures.h"

#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace {

// The URL IMail writes for a file of an inline part folder ("file://" and the path percent-encoded but
// for "/"): what the quoted body names its pictures by.
QString fileUrlPrefix(const QString& folder)
{
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(folder + QLatin1Char('/'), "/"));
}

// A copy of `from` at `to` that stays when `from` goes: a second name for the same bytes where the disk
// allows it (nothing copied; the cache's files are the owner's only already), else a copy made the
// owner's only.
bool keepCopy(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

ComposerPictures::ComposerPictures() = default;

ComposerPictures::~ComposerPictures() = default;   // the own folder goes with it

QString ComposerPictures::parentFolder()
{
    return GetDataRoot() + QStringLiteral("/cache/compose");
}

QString ComposerPictures::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

bool ComposerPictures::adopt(QString& html, const QString& sourceFolder)
{
    const QString source = QDir::cleanPath(sourceFolder);
    const QString prefix = fileUrlPrefix(source);
    if (source.isEmpty() || !html.contains(prefix))
        return true;   // no picture of that folder shown: nothing to keep
    if (!m_dir) {
        static bool swept = false;
        if (!swept) {
            // Folders of composers of a run that ended without closing them.
            swept = true;
            QDir(parentFolder()).removeRecursively();
        }
        QDir().mkpath(parentFolder());
        m_dir.reset(new QTemporaryDir(parentFolder() + QStringLiteral("/XXXXXX")));
        if (!m_dir->isValid()) {
            LOG_ERROR(0, "composer pictures: no folder of its own under %s", qPrintable(parentFolder()));
            m_dir.reset();
            return false;
        }
    }
    const QString own = QDir::cleanPath(m_dir->path()) + QLatin1Char('/') + QFileInfo(source).fileName();
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = from.mid(source.size() + 1);
        const QString to = own + QLatin1Char('/') + relative;
        if (QFileInfo::exists(to))
            continue;
        if (!QDir().mkpath(QFileInfo(to).path()) || !keepCopy(from, to)) {
            LOG_ERROR(0, "composer pictures: %s not kept", qPrintable(relative));
            return false;
        }
    }
    html.replace(prefix, fileUrlPrefix(own));
    return true;
}
