#pragma once
// One report left on disk by the crash handler: a folder holding crash.txt, message.txt and copies of
// the attached files. The next start reads it, mails it and removes it.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CrashReport {
public:
    // Every report folder below root that holds a crash.txt, oldest first.
    static QList<CrashReport> pending(const QString& reportRoot);
    static CrashReport load(const QString& folder);

    bool isValid() const { return m_valid; }
    QString folder() const { return m_folder; }
    QString subject() const { return value(QStringLiteral("Subject")); }
    QString text() const { return m_text; }
    // A "Key: value" line of crash.txt ("Application", "Version", "Signal", "CrashTime", ...).
    QString value(const QString& key) const { return m_values.value(key); }
    QString property(const QString& name) const { return value(QStringLiteral("Property-") + name); }
    QString backtrace() const { return m_backtrace; }
    // crash.txt, then each attached file: its copy taken at crash time, else the file as it is now.
    QStringList attachments() const;
    bool remove() const;

private:
    bool m_valid = false;
    QString m_folder;
    QString m_text;
    QString m_backtrace;
    QMap<QString, QString> m_values;
    QList<QPair<QString, QString>> m_files;   // source, copy name
};
