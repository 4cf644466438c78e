#pragma once
// File helpers for attachments: icons, opening with the desktop's program, saving copies.
#include <QString>
#include <QStringList>

class QIcon;
class QWidget;

// The icon the desktop shows for a file name (by its type), or the program's generic file icon.
QIcon FileIcon(const QString& fileName);
// True for files that run code when opened: the executable bit, or a type that launches programs
// (.desktop, scripts, installers, Windows executables).
bool IsRunnableFile(const QString& path);
// Opens a file with the desktop's program for its type (xdg-open through QDesktopServices).
// A runnable file is opened only after the user confirms. False when nothing was opened.
bool OpenFileByDeskEnv(const QString& path);

// Names made safe here go through tessel's SafeFileName (tessel/SafeText.h).
// dir + "/" + name, or "name (1).ext", "name (2).ext", ... for the first name not yet taken.
QString UniqueFilePath(const QString& dir, const QString& name);
// Copies the files into dir under safe, unique names; returns the paths written.
QStringList CopyFilesTo(const QStringList& paths, const QString& dir);
// The same under given names (an attachment's own name in place of its cache file's name), each made
// safe; a name that would still lead outside dir is skipped.
QStringList CopyFilesTo(const QStringList& paths, const QStringList& names, const QString& dir);

// The folder a save question starts in: the one the last save of this run went to, else the person's
// Downloads folder when it exists, else the home folder (never the program's working folder).
QString SaveStartFolder();
// Notes the folder of a finished save for the next question.
void RememberSaveFolder(const QString& folder);

// Asks where to save one file (the user picks the name) and copies it there; false when cancelled
// or the copy failed (the user is told).
bool SaveAs(const QString& path, QWidget* parent = nullptr);
// Asks for a folder and copies every file into it, never overwriting; false when cancelled or a
// copy failed (the user is told).
bool SaveAs(const QStringList& paths, QWidget* parent = nullptr);
bool SaveAs(const QStringList& paths, const QStringList& names, QWidget* parent = nullptr);
