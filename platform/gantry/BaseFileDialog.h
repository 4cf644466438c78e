#pragma once
// The program's file pickers: Qt's dialogs that start in the folder the user used last (kept per
// kind in the start-up settings) and remember the folder of every choice.
#include <QFileDialog>
#include <QStringList>

class BaseFileDialog {
public:
    // Path kinds: where files are opened from, where they are saved to.
    enum PathKind { OpenPath = 0, SavePath = 1 };

    // The remembered folder of a kind (with a trailing "/"), or the home folder.
    static QString getOpenFilePath(int kind = OpenPath);
    // Remembers the folder of a path (a folder, or a file's folder) for a kind.
    static void saveFilePath(const QString& path, int kind = OpenPath);

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString(), QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                        const QString& filter = QString(), QString* selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString(), QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());

    // Files for picked items: a file stays, a folder gives every file below it (sorted); items
    // that do not exist are dropped.
    static QStringList getAllFileNames(const QStringList& items);
};

// Turns a local path ("\" or "/" separated) into a file URL text that QUrl and the desktop open;
// URL texts stay as they are. True when the path names an existing local file or is a URL.
bool ParsePath(QString& path);
// Lets the user pick a program and opens the file with it (the file is its sole argument; no shell).
bool OpenFileBySelectDefault(const QString& path);
