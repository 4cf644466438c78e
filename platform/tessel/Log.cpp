/*
 * Binds two log4cpp categories to owner-only files under the data root once InitLog runs, and
 * routes printf-style LOG_* calls to one of them by number.
 */
#include "Log.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdarg>
#include <log4cpp/Category.hh>
#include <log4cpp/FileAppender.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/Priority.hh>
#include <mutex>

log4cpp::Category& mainlog = log4cpp::Category::getInstance("mainlog");
log4cpp::Category& mail_storage_log = log4cpp::Category::getInstance("mail_storage_log");

namespace {

std::mutex g_initMutex;

// Opening the file for append first turns a missing folder or denied access into a readable error
// before log4cpp is involved.
bool attachFile(log4cpp::Category& cat, const QString& path, std::string& error)
{
    QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath())) {
        error = "cannot create log folder " + fi.absolutePath().toStdString();
        return false;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::Append)) {
        error = "cannot open log file " + path.toStdString() + ": " + probe.errorString().toStdString();
        return false;
    }
    probe.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto* appender = new log4cpp::FileAppender(cat.getName() + "_file", path.toStdString());
    auto* layout = new log4cpp::PatternLayout();
    layout->setConversionPattern("%d{%Y-%m-%d %H:%M:%S,%l} [%t] %p %c: %m%n");
    appender->setLayout(layout);
    // Replacing all appenders keeps a repeated InitLog from writing each line twice, and turning
    // additivity off keeps the lines out of parent categories.
    cat.removeAllAppenders();
    cat.addAppender(appender);
    cat.setAdditivity(false);
    cat.setPriority(log4cpp::Priority::DEBUG);
    return true;
}

// Any number other than 1 selects the main log.
log4cpp::Category& pick(int log)
{
    return log == 1 ? mail_storage_log : mainlog;
}

void write(int log, log4cpp::Priority::Value prio, const char* format, va_list ap)
{
    // A null format is dropped rather than handed to log4cpp.
    if (!format)
        return;
    pick(log).logva(prio, format, ap);
}

} // namespace

int LogInit::InitLog(std::string& error)
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    error.clear();
    bool ok = attachFile(mainlog, DataPath(QStringLiteral("log/main.log")), error);
    std::string second;
    // The second file is tried even when the first failed, and both reasons are joined with "; ".
    ok = attachFile(mail_storage_log, DataPath(QStringLiteral("log/mail_log.log")), second) && ok;
    if (!second.empty())
        error += (error.empty() ? "" : "; ") + second;
    return ok ? 0 : -1;
}

void LOG_INFO(int log, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    write(log, log4cpp::Priority::INFO, format, ap);
    va_end(ap);
}

void LOG_ERROR(int log, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    write(log, log4cpp::Priority::ERROR, format, ap);
    va_end(ap);
}

void LOG_DEBUG(int log, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    write(log, log4cpp::Priority::DEBUG, format, ap);
    va_end(ap);
}
