#pragma once
// Free names in one folder for a run of saves: "a.txt", then "a (1).txt", "a (2).txt", ... The folder
// is listed once, the first time a name is taken, and the next number is kept per name, so saving
// thousands of files of one name costs about the same per file as saving files of different names.
#include <QHash>
#include <QSet>
#include <QString>

class FreeFileNames {
public:
    explicit FreeFileNames(const QString& dir);
    // dir + "/" + the safe form of name, or its first free numbered form; the path counts as taken from
    // then on (the caller creates the file).
    QString take(const QString& name);

private:
    bool taken(const QString& fileName) const;

    QString m_dir;
    bool m_listed = false;
    QSet<QString> m_names;          // the folder's entries when listed, and every name handed out
    QHash<QString, int> m_next;     // safe name -> the number to try next
};
