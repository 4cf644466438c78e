#pragma once
// The modal dialog for every folder question: the name and parent of a new folder, the target of
// copy and move, a folder for a filter rule, a new name, and the archive folders of an import or
// export. The caller runs exec() and reads selectedFolderID() or folderName().
#include "gantry/Dialog.h"

#include <QModelIndex>

class QLabel;
class QLineEdit;
class QValidator;
class MailFolderView;

class FileDialog : public Dialog {
    Q_OBJECT
public:
    enum Mode {
        NewFolder = 0,
        SelectFolder = 1,
        CopyMail = 2,
        MoveMail = 3,
        RenameFolder = 4,
        ArchiveImport = 5,
        ArchiveExport = 6
    };

    FileDialog(int mode, const QModelIndex& current, const QModelIndex& root, QWidget* parent = nullptr);

    int selectedFolderID() const;
    QString folderName() const;
    void setCurrentFolderID(int mfID);
    void setDraftsSelectable(bool on);

    int mode() const { return m_mode; }
    MailFolderView* folderView() const { return m_mailFolder; }
    QLineEdit* nameEdit() const { return m_nameEdit; }

    // The title and picker label of a mode (source texts; empty for an unknown mode or none).
    static const char* titleText(int mode);
    static const char* pickerLabelText(int mode);
    // The Ok rule: the picker (when there is one) gives a folder and the name (when there is an
    // edit) is not empty.
    static bool okAllowed(bool hasPicker, int pickedFolder, bool hasNameEdit, const QString& name);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sigNameTruncated();

private slots:
    void updateOkButton();
    void showTruncationNotice();

private:
    bool filterPaste();
    void refuseName();

    int m_mode;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_nameHint = nullptr;   // what a name may hold, after a refused character
    QString m_acceptedText;         // the name as the edit last took it
    QString m_textAtRefusal;        // the name, and the place in it, when a character was last refused
    int m_refusedAt = 0;
    QValidator* m_validator = nullptr;
    MailFolderView* m_mailFolder = nullptr;
    QString m_savedClipboard;
};
