#pragma once
// The picker of "Import mail": files and folders together in one choice, in a non-native Qt file
// dialog (Qt's own pickers take either files or one folder). After showFFDialog the picked items and
// the folder the dialog ended in can be read.
#include <QString>
#include <QStringList>

class QWidget;

class TFileFolderDialog {
public:
    // Runs the picker modally, starting in startPath. True when the user picked at least one item.
    bool showFFDialog(QWidget* parent, const QString& startPath, const QString& caption = QString());

    int getItemCount() const { return m_items.size(); }
    // The item's path and whether it is a folder; false for a position out of range.
    bool getItemAt(int i, QString& path, bool& isFolder) const;
    // The folder the dialog showed when it closed.
    QString getFolder() const { return m_folder; }
    QStringList items() const { return m_items; }

    // Object name of the picker window while it runs (tests find it by this name).
    static const char* pickerObjectName();

private:
    QStringList m_items;
    QString m_folder;
};
