#pragma once
// One report left on disk by the crash handler: a folder holding crash.txt, message.txt and copies of
// the attached files. The next start reads it, mails it and removes it.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CrashReport {
public:
    // Every report folder below root that holds a crash.txt, oldest crash first.
    static QList<CrashReport> pending(const QString& reportRoot);
    static CrashReport load(const QString& folder);
    // Removes all but the newest `keep` reports (a crash copies up to a few megabytes per file, and
    // without a report mailbox nothing else removes them). Returns how many were removed.
    static int prune(const QString& reportRoot, int keep);

    bool isValid() const { return m_valid; }
    QString folder() const { return m_folder; }
    QString subject() const { return value(QStringLiteral("Subject")); }
    QString text() const { return m_text; }
    // A "Key: value" line of crash.txt ("Application", "Version", "Signal", "CrashTime", ...).
    QString value(const QString& key) const { return m_values.value(key); }
    QString property(const QString& name) const { return value(QStringLiteral("Property-") + name); }
    QString backtrace() const { return m_backtrace; }
    // crash.txt, then the copy of each attached file taken at crash time (files missing then are left out),
    // then the picture of the main window when one was taken.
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
