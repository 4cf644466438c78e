#pragma once
// Where the program lives and where it keeps its data.
#include <QString>
#include <string>

// The program folder, without a trailing separator.
QString GetAppPath();
// The data root: $ZEDO_HOME when set; else the program folder when it holds the portable marker;
// else the per-user application data folder. No trailing separator; created on first use.
QString GetDataRoot();
// The data root with a trailing "/" (the per-user data folder callers append names to).
void GetTarvikAppDataPath(std::string& path);
QString GetTarvikAppDataPath();
// A path below the data root ("log/main.log" -> "<root>/log/main.log"); parent folders are made.
QString DataPath(const QString& relative);
// An executable shipped beside the program, else found on PATH; empty when neither exists.
QString FindProgram(const QString& name);
// The portable-install marker's file name in the program folder.
inline const char* PortableMarkerName() { return "zedo.portable"; }
// Forgets the cached data root (tests change ZEDO_HOME between cases).
void ResetDataRootForTests();
