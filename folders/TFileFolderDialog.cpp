/*
 * Lets the user pick files and folders in one non-native Qt file dialog. The picker's accept keeps
 * the selected paths that exist, without duplicates. showFFDialog copies them, with the folder the
 * dialog ended in, into the object, where getItemAt reads them by position.
 */
#include "TFileFolderDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {
// A file dialog whose Open takes the selected files and folders as they are, instead of entering a
// selected folder.
class FileFolderPicker : public QFileDialog {
public:
    FileFolderPicker(QWidget* parent, const QString& caption, const QString& dir)
        : QFileDialog(parent, caption, dir)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
        setNameFilters({QFileDialog::tr("Mail files (*.eml)"), QFileDialog::tr("All files (*)")});
        setObjectName(QString::fromLatin1(TFileFolderDialog::pickerObjectName()));
    }

    QStringList picked;

    // When no selected path exists, accept returns without closing, so the dialog stays open and
    // an accepted dialog always carries at least one path.
    void accept() override
    {
        picked.clear();
        for (const QString& path : selectedFiles())
            if (QFileInfo::exists(path) && !picked.contains(path))
                picked << path;
        if (picked.isEmpty())
            return;
        QDialog::accept();
    }
};
}

const char* TFileFolderDialog::pickerObjectName()
{
    return "TFileFolderPicker";
}

bool TFileFolderDialog::showFFDialog(QWidget* parent, const QString& startPath, const QString& caption)
{
    m_items.clear();
    m_folder.clear();
    // If the picker is destroyed while exec() runs, the QPointer reads null and the method returns
    // false without touching it.
    QPointer<FileFolderPicker> picker = new FileFolderPicker(parent, caption, startPath);
    const int result = picker->exec();
    if (!picker)
        return false;
    // The folder is recorded even after a cancel; the items only on acceptance.
    m_folder = picker->directory().absolutePath();
    if (result == QDialog::Accepted)
        m_items = picker->picked;
    delete picker;
    return !m_items.isEmpty();
}

bool TFileFolderDialog::getItemAt(int i, QString& path, bool& isFolder) const
{
    if (i < 0 || i >= m_items.size())
        return false;
    path = m_items.at(i);
    // Whether an item is a folder is asked of the file system at call time, not at pick time.
    isFolder = QFileInfo(path).isDir();
    return true;
}
