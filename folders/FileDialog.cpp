#include "FileDialog.h"

#include "FolderNameRules.h"
#include "FolderTypes.h"
#include "MailFolderView.h"
#include "gantry/Messagebox.h"
#include "gantry/UiHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FolderTypes;

namespace {
// Room for two lines of the hint; in a new-folder dialog it is the gap between the name and the picker.
constexpr int kNameHintHeight = 30;
}

const char* FileDialog::titleText(int mode)
{
    // Translated as QObject::tr does, in the context "QObject".
    switch (mode) {
    case NewFolder: return QT_TRANSLATE_NOOP("QObject", "New Folder");
    case SelectFolder: return QT_TRANSLATE_NOOP("QObject", "Select Folder");
    case CopyMail: return QT_TRANSLATE_NOOP("QObject", "Copy Mail");
    case MoveMail: return QT_TRANSLATE_NOOP("QObject", "Move Mail");
    case RenameFolder: return QT_TRANSLATE_NOOP("QObject", "Rename Folder");
    case ArchiveImport: return QT_TRANSLATE_NOOP("QObject", "Archive Folder Import");
    case ArchiveExport: return QT_TRANSLATE_NOOP("QObject", "Archive Folder Export");
    default: return "";
    }
}

const char* FileDialog::pickerLabelText(int mode)
{
    switch (mode) {
    case NewFolder: return QT_TRANSLATE_NOOP("FileDialog", "Select Parent Mail Folder:");
    case SelectFolder: return QT_TRANSLATE_NOOP("FileDialog", "Select Mail Folder:");
    case CopyMail: return QT_TRANSLATE_NOOP("FileDialog", "Select Copy Mail Folder:");
    case MoveMail: return QT_TRANSLATE_NOOP("FileDialog", "Select Move Dest Mail Folder:");
    case ArchiveImport: return QT_TRANSLATE_NOOP("FileDialog", "Select Import Folder:");
    case ArchiveExport: return QT_TRANSLATE_NOOP("FileDialog", "Select Export Folder:");
    default: return "";
    }
}

bool FileDialog::okAllowed(bool hasPicker, int pickedFolder, bool hasNameEdit, const QString& name)
{
    return (!hasPicker || pickedFolder != -1) && (!hasNameEdit || !name.isEmpty());
}

FileDialog::FileDialog(int mode, const QModelIndex& current, const QModelIndex& root, QWidget* parent)
    : Dialog(QObject::tr(titleText(mode)), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_mode(mode)
{
    const bool withName = mode == NewFolder || mode == RenameFolder;
    if (withName) {
        m_nameEdit = new QLineEdit(this);
        m_nameEdit->setObjectName(QStringLiteral("m_nameEdit"));
        m_validator = FolderNameRules::makeValidator(this);
        m_nameEdit->setValidator(m_validator);
        m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    if (mode == ArchiveImport)
        m_mailFolder = new MailFolderView(root, false, false, true, false);
    else if (mode == ArchiveExport)
        m_mailFolder = new MailFolderView(root, false, false, true, true);
    else if (mode >= NewFolder && mode <= MoveMail)
        m_mailFolder = new MailFolderView(root, false, false, false, true);
    if (m_mailFolder) {
        m_mailFolder->setObjectName(QStringLiteral("m_mailFolder"));
        if (mode == NewFolder) {
            m_mailFolder->setOtherFoldersSelectable(false);
            m_mailFolder->setParentPickMode(true);
        } else {
            m_mailFolder->setTopLevelSelectable(false);
        }
        m_mailFolder->expandAll();
    }
    if (withName) {
        if (QPushButton* ok = button(QMessageBox::Ok))
            ok->setEnabled(false);
    }

    auto* layout = new QVBoxLayout(middleWidget());
    layout->setSpacing(0);
    layout->setContentsMargins(20, 10, 10, 20);
    if (withName) {
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        row->addWidget(new QLabel(tr("New Mail Folder Name:"), this));
        row->addWidget(m_nameEdit);
        layout->addLayout(row);
        // The hint lives in room kept for it under the name, wrapping there: were it to take space when it
        // appears, the dialog would grow and move Ok away from a click already aimed at it.
        m_nameHint = new QLabel(this);
        m_nameHint->setObjectName(QStringLiteral("m_nameHint"));
        m_nameHint->setWordWrap(true);
        m_nameHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_nameHint->setStyleSheet(QStringLiteral("color:red;"));
        m_nameHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_nameHint->setFixedHeight(kNameHintHeight);
        layout->addWidget(m_nameHint);
    }
    if (m_mailFolder) {
        layout->addWidget(new QLabel(tr(pickerLabelText(mode)), this));
        layout->addWidget(m_mailFolder);
    }
    if (mode == RenameFolder)
        setObjectName(QStringLiteral("RenameMailFolder"));

    if (m_nameEdit) {
        m_nameEdit->installEventFilter(this);
        connect(m_nameEdit, &QLineEdit::textChanged, this, &FileDialog::updateOkButton);
        // A typed character the name cannot hold is dropped: say what a name may hold, for as long as
        // the person types on after it; going back over that place takes the hint away.
        // While the edit tells of the refusal it may still hold the refused text: the name kept is the
        // last one it took.
        connect(m_nameEdit, &QLineEdit::inputRejected, this, [this] {
            m_textAtRefusal = m_acceptedText;
            m_refusedAt = FolderNameRules::refusalPlace(m_acceptedText, m_nameEdit->text(), m_nameEdit->cursorPosition());
            m_nameHint->setText(tr("Letters, digits and _ only, at most %1").arg(FolderNameRules::kMaxLength));
        });
        connect(m_nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_acceptedText = text;
            if (!m_nameHint->text().isEmpty() && !FolderNameRules::refusalHintStays(m_textAtRefusal, m_refusedAt, text))
                m_nameHint->clear();
        });
        connect(this, &FileDialog::sigNameTruncated, this, &FileDialog::showTruncationNotice, Qt::QueuedConnection);
    }
    if (m_mailFolder)
        connect(m_mailFolder, &TreeView::sigSelectionApplied, this, &FileDialog::updateOkButton);

    if (m_mailFolder) {
        // The picker's model may be the archive model: find the same folder there.
        QModelIndex start = current;
        if (current.isValid() && current.model() != m_mailFolder->model())
            start = ID2ModelIndex(m_mailFolder->model(), current.data(IdRole).toInt(), QModelIndex());
        m_mailFolder->setCurrentIndex(start);
        updateOkButton();
    }
    if (mode == RenameFolder) {
        m_nameEdit->setText(current.data(Qt::DisplayRole).toString());
        m_nameEdit->selectAll();
    }
    // The name is what a person types first.
    if (m_nameEdit)
        m_nameEdit->setFocus();
}

int FileDialog::selectedFolderID() const
{
    return m_mailFolder ? m_mailFolder->selectedFolderID() : -1;
}

QString FileDialog::folderName() const
{
    return m_nameEdit ? m_nameEdit->text().trimmed() : QString();
}

void FileDialog::setCurrentFolderID(int mfID)
{
    if (!m_mailFolder)
        return;
    m_mailFolder->setCurrentIndex(ID2ModelIndex(m_mailFolder->model(), mfID, QModelIndex()));
    updateOkButton();
}

void FileDialog::setDraftsSelectable(bool on)
{
    if (!m_mailFolder)
        return;
    m_mailFolder->setDraftsSelectable(on);
    updateOkButton();
}

void FileDialog::updateOkButton()
{
    QPushButton* ok = button(QMessageBox::Ok);
    if (!ok)
        return;
    ok->setEnabled(okAllowed(m_mailFolder != nullptr, selectedFolderID(), m_nameEdit != nullptr,
                             m_nameEdit ? m_nameEdit->text() : QString()));
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrlV = (key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_V;
        if (ctrlV || key->matches(QKeySequence::Paste))
            return filterPaste();
    }
    return Dialog::eventFilter(watched, event);
}

bool FileDialog::filterPaste()
{
    QClipboard* clipboard = QApplication::clipboard();
    m_savedClipboard = clipboard->text();
    const QString selected = m_nameEdit->selectedText();
    const FolderNameRules::PastePlan plan =
        FolderNameRules::planPaste(m_savedClipboard, FolderNameRules::nameLength(m_nameEdit->text()),
                                   FolderNameRules::nameLength(selected));
    if (plan.kind == FolderNameRules::PastePlan::Refuse) {
        refuseName();
        return true;
    }
    // The text goes in directly, so the user's clipboard is never changed.
    m_nameEdit->insert(plan.text);
    if (plan.kind == FolderNameRules::PastePlan::InsertTruncated)
        emit sigNameTruncated();
    return true;
}

void FileDialog::refuseName()
{
    Messagebox::warning(QString(), tr("Can only be letter or number!"), QMessageBox::Ok);
}

void FileDialog::showTruncationNotice()
{
    // The clipboard is the user's: put back what it held before the paste, should anything have
    // changed it meanwhile.
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->text() != m_savedClipboard)
        clipboard->setText(m_savedClipboard);
    Messagebox::warning(QString(), tr("Beyond the limit, will be truncated."), QMessageBox::Ok);
}
