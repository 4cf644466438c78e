/*
 * Builds the attachment manager window: a folder picker beside a table of attachments, with a
 * title line and a search box, backed by the IAttachmentManage index. Picking a folder, finishing
 * the search text or emptying it all end in search(), which asks the index for the folder and
 * words, resets the table and refreshes the title and buttons. The toolbar buttons and the Delete
 * key trigger shared actions looked up by ActionType_e. wire() first cuts every earlier receiver
 * of those actions, so the newest window takes them over, and the destructor cuts this window's
 * connections. Commands turn the table's selected attachment ids into extracted files and pass
 * them to opening, saving, forwarding or a reader window.
 */
#include "AttachmentManageWindow.h"
#include "folders/FolderNames.h"

#include "AttachmentTable.h"
#include "MailReaderWindow.h"
#include "OpenWith.h"
#include "folders/MailFolderView.h"
#include "gantry/Action.h"
#include "gantry/FileHelpers.h"
#include "tessel/SafeText.h"
#include "gantry/Messagebox.h"
#include "gantry/OpeningFocus.h"
#include "gantry/QssWidget.h"
#include "gantry/SearchEdit.h"
#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "marrow/IAttachmentManage.h"
#include "marrow/IMailFolder.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
const int kPickerWidth = 200;
const int kIdRole = Qt::UserRole;   // role 256: a folder row's id

QPushButton* toolButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    // The buttons never take the focus, so a click leaves it on the table and its Delete shortcut.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

AttachmentManageWindow::AttachmentManageWindow(QWidget* parent)
    : StretchWidget(parent)
    , m_titleBar(new TitleBar(this, 62, 10))
    , m_openButton(toolButton("m_openButton", tr("Open")))
    , m_saveButton(toolButton("m_saveButton", tr("Save")))
    , m_forwardButton(toolButton("m_forwardButton", tr("Forward")))
    , m_deleteAttachmentButton(toolButton("m_deleteAttachmentButton", tr("Delete Attachment")))
    , m_openMailButton(toolButton("m_openMailButton", tr("Open Mail")))
    , m_folderView(new MailFolderView(QModelIndex(), true, false, false, false))
    , m_tableTitleLabel(new QLabel)
    , m_searchEdit(new SearchEdit(tr("According to the attachment name lookup")))
    , m_table(new AttachmentTableView)
    , m_model(new AttachmentTableModel(this))
{
    setObjectName(QStringLiteral("AttachmentManageWindow"));
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/attachmentmanagewindow.qss")));
    setWindowTitle(tr("Attachment Manage"));
    m_titleBar->setObjectName(QStringLiteral("m_titleBar"));
    m_titleBar->setLeftTitle(tr("Attachment Manage"));
    m_folderView->setObjectName(QStringLiteral("attachmentFolderView"));
    m_folderView->setProperty("inDialog", false);
    // Every folder may be searched, the account nodes (all of an account's mail) included.
    m_folderView->setTopLevelSelectable(true);
    m_folderView->setOtherFoldersSelectable(true);
    m_folderView->setDraftsSelectable(true);
    m_tableTitleLabel->setObjectName(QStringLiteral("m_tableTitleLabel"));
    m_tableTitleLabel->setTextFormat(Qt::PlainText);
    m_searchEdit->setObjectName(QStringLiteral("m_searchEdit"));
    m_searchEdit->setFixedWidth(260);
    m_table->setModel(m_model);

    auto* tools = new QssWidget;
    tools->setObjectName(QStringLiteral("toolbarWidget"));
    auto* toolLayout = new QHBoxLayout(tools);
    toolLayout->setSpacing(0);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addSpacing(20);
    toolLayout->addWidget(m_openButton);
    toolLayout->addSpacing(20);
    toolLayout->addWidget(m_saveButton);
    toolLayout->addSpacing(20);
    toolLayout->addWidget(m_forwardButton);
    toolLayout->addSpacing(20);
    toolLayout->addWidget(MakeSeparator());
    toolLayout->addSpacing(20);
    toolLayout->addWidget(m_deleteAttachmentButton);
    // Taking attachments out is reached through the Delete key, not a button.
    m_deleteAttachmentButton->hide();
    toolLayout->addWidget(m_openMailButton);
    toolLayout->addStretch();

    auto* background = new QssWidget;
    background->setObjectName(QStringLiteral("attachmentBackgroundWidget"));
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setSpacing(0);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    auto* tableBox = new QssWidget;
    tableBox->setObjectName(QStringLiteral("attachmentTable"));
    auto* tableLayout = new QVBoxLayout(tableBox);
    tableLayout->setSpacing(0);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    auto* searchRow = new QWidget;
    searchRow->setObjectName(QStringLiteral("pSearchWidget"));
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    searchLayout->addWidget(m_tableTitleLabel);
    searchLayout->addStretch();
    searchLayout->addWidget(m_searchEdit);
    tableLayout->addWidget(searchRow);
    tableLayout->addWidget(m_table, 1);
    backgroundLayout->addWidget(tableBox);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->addWidget(m_folderView);
    splitter->addWidget(background);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
    resize(1100, 700);
    // The picker starts 200 px wide and the table takes the rest of the 1100 px.
    splitter->setSizes({kPickerWidth, width() - kPickerWidth});

    // deleteAttachment deletes only when this returns true; an empty function blocks every
    // deletion.
    m_confirmDelete = [] {
        return Messagebox::question(tr("Delete"), tr("Are you sure you want to delete it?"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, nullptr)
               == QMessageBox::Ok;
    };
    // wire() runs before selectFirstFolder, so choosing the first folder already reaches search().
    // updateButtons first turns off every button that needs a selection.
    wire();
    updateButtons();
    selectFirstFolder();
}

AttachmentManageWindow::~AttachmentManageWindow()
{
    // Only this window's own connections are cut, so a newer window keeps its receivers.
    for (ActionType_e id : {ACTION_OPEN_ATTACHMENT, ACTION_SAVE_ATTACHMENT, ACTION_FORWARD_ATTACHMENT,
                            ACTION_DELETE_ATTACHMENT, ACTION_OPEN_ATTACHMENT_MAIL})
        Action(id)->disconnect(this);
}

void AttachmentManageWindow::wire()
{
    // At most one window serves the actions.
    for (ActionType_e id : {ACTION_OPEN_ATTACHMENT, ACTION_SAVE_ATTACHMENT, ACTION_DELETE_ATTACHMENT,
                            ACTION_OPEN_ATTACHMENT_MAIL, ACTION_FORWARD_ATTACHMENT})
        disconnect(Action(id), &QAction::triggered, nullptr, nullptr);

    connect(m_folderView, &TreeView::sigSelectionChanged, this, &AttachmentManageWindow::search);
    // Finishing the search text reuses the picker's signal, so each search runs with the chosen
    // folder as well as the words.
    connect(m_searchEdit, &QLineEdit::editingFinished, m_folderView, &TreeView::sigSelectionChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Emptying the box shows the folder's whole list again. The flag stops a second search
        // when search() clears the box itself.
        if (text.trimmed().isEmpty() && !m_clearingSearch)
            emit m_folderView->sigSelectionChanged();
    });

    QAction* open = Action(ACTION_OPEN_ATTACHMENT, tr("Open"));
    // Queued, so openAttachment runs on a later turn of the event loop, after the click or key
    // that triggered it has been handled.
    connect(open, &QAction::triggered, this, &AttachmentManageWindow::openAttachment, Qt::QueuedConnection);
    connect(m_openButton, &QPushButton::clicked, open, &QAction::trigger);
    QAction* save = Action(ACTION_SAVE_ATTACHMENT, tr("Save Attachment"));
    connect(save, &QAction::triggered, this, &AttachmentManageWindow::saveAttachment);
    connect(m_saveButton, &QPushButton::clicked, save, &QAction::trigger);
    QAction* del = Action(ACTION_DELETE_ATTACHMENT, tr("Delete Attachment"));
    connect(del, &QAction::triggered, this, &AttachmentManageWindow::deleteAttachment);
    connect(m_deleteAttachmentButton, &QPushButton::clicked, del, &QAction::trigger);
    // Delete works only while the focus is in the table or one of its children.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, m_table);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, del, &QAction::trigger);
    QAction* openMail = Action(ACTION_OPEN_ATTACHMENT_MAIL, tr("Open Mail"));
    connect(openMail, &QAction::triggered, this, &AttachmentManageWindow::openMail);
    connect(m_openMailButton, &QPushButton::clicked, openMail, &QAction::trigger);
    // A header click re-sorts the whole index by that column and redraws the table from it.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        IAttachmentManage::instance()->sortBy(column);
        m_table->resetModel();
    });
    connect(m_table, &TableView::sigSelectionChanged, this, &AttachmentManageWindow::updateButtons);
    QAction* forward = Action(ACTION_FORWARD_ATTACHMENT, tr("Forward Attachment"));
    connect(forward, &QAction::triggered, this, &AttachmentManageWindow::forwardAttachment);
    connect(m_forwardButton, &QPushButton::clicked, forward, &QAction::trigger);
}

void AttachmentManageWindow::selectFirstFolder()
{
    QAbstractItemModel* model = m_folderView->model();
    if (!model)
        return;
    IMailFolder* folders = IMailFolder::Instance();
    // Only top-level rows are checked, and the first whose id is not a usual folder is chosen.
    // When there is none, nothing is chosen and the table stays empty.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!folders->isInUsualFolder(index.data(kIdRole).toInt())) {
            m_folderView->setCurrentIndex(index);
            // The picker may not report a row that was current already.
            if (m_lastFolder != index.data(kIdRole).toInt())
                search();
            return;
        }
    }
}

void AttachmentManageWindow::search()
{
    // The clicked row is current before it is selected: the current row names the folder.
    int folder = m_folderView->currentFolderID();
    if (folder == -1)
        folder = m_folderView->selectedFolderID();
    if (folder == -1)
        return;   // a row that cannot be chosen: the last folder stays shown
    // Cleared before the search, so updateButtons at the end sees no selection.
    m_table->clearSelection();
    if (folder != m_lastFolder) {
        // Another folder starts without the last folder's words (and without a second search for the
        // emptied box).
        m_clearingSearch = true;
        m_searchEdit->clear();
        m_clearingSearch = false;
    }
    IAttachmentManage* index = IAttachmentManage::instance();
    // The words are trimmed before the index gets them.
    index->search(folder, m_searchEdit->text().trimmed());
    // tr takes the count for plural forms, and the folder's shown name fills %1.
    m_tableTitleLabel->setText(
        tr("%1(total %2 attachments)", nullptr, index->count()).arg(FolderNames::shown(folder)).arg(index->count()));
    // Recorded after the search; selectFirstFolder and the next search compare against it.
    m_lastFolder = folder;
    // The table shows the new result at once.
    m_table->resetModel();
    updateButtons();
}

void AttachmentManageWindow::updateButtons()
{
    const int n = m_table->selectedAttachmentIDs().size();
    // Open and Open Mail need exactly one attachment; Save, Forward and Delete need at least one.
    m_openButton->setEnabled(n == 1);
    m_saveButton->setEnabled(n >= 1);
    m_forwardButton->setEnabled(n >= 1);
    m_deleteAttachmentButton->setEnabled(n >= 1);
    m_openMailButton->setEnabled(n == 1);
}

void AttachmentManageWindow::openAttachment()
{
    // This is the current attachment, which can differ from the other selected ones; it is
    // negative when there is none.
    const int id = m_table->currentAttachmentID();
    if (id < 0)
        return;
    // The attachment is extracted to a file first. An empty path means its mail could not be read,
    // and a warning is shown instead of opening.
    const QString path = IAttachmentManage::instance()->extract(id);
    if (path.isEmpty()) {
        Messagebox::warning(tr("tips"), tr("The attachment could not be read from its mail."), QMessageBox::Ok,
                            QMessageBox::Ok, this);
        return;
    }
    OpenWith::openFile(path, this);
}

void AttachmentManageWindow::saveAttachment()
{
    QStringList paths;
    QStringList names;
    const QVector<int> ids = m_table->selectedAttachmentIDs();
    const QStringList extracted = IAttachmentManage::instance()->extract(ids);
    // Ids and extracted files are paired by position, and unreadable ones are skipped. Names are
    // stripped of path parts and made safe, the same way the reading pane's strip does it.
    for (int i = 0; i < ids.size() && i < extracted.size(); ++i) {
        if (extracted.at(i).isEmpty())
            continue;
        paths << extracted.at(i);
        names << SafeFileName(QFileInfo(IAttachmentManage::instance()->name(ids.at(i))).fileName());
    }
    // No dialog appears when nothing could be read.
    if (!paths.isEmpty())
        SaveAs(paths, names, this);
}

void AttachmentManageWindow::deleteAttachment()
{
    const QVector<int> ids = m_table->selectedAttachmentIDs();
    // With nothing selected, no confirm function or a refusal, the index is left as it was.
    if (ids.isEmpty() || !m_confirmDelete || !m_confirmDelete())
        return;
    IAttachmentManage* index = IAttachmentManage::instance();
    index->del(ids);
    m_table->clearSelection();
    // The title is rebuilt for the last searched folder, using the count after the deletion.
    m_tableTitleLabel->setText(
        tr("%1(total %2 attachments)", nullptr, index->count()).arg(FolderNames::shown(m_lastFolder)).arg(index->count()));
    m_table->resetModel();
    updateButtons();
}

void AttachmentManageWindow::openMail()
{
    const int id = m_table->currentAttachmentID();
    if (id < 0)
        return;
    // The reader window is shown and brought to the front; a null window is ignored.
    if (MailReaderWindow* window = MailReaderWindow::openMail(IAttachmentManage::instance()->mailID(id))) {
        window->show();
        window->activateWindow();
    }
}

void AttachmentManageWindow::forwardAttachment()
{
    const QVector<int> ids = m_table->selectedAttachmentIDs();
    QStringList paths;
    // Unreadable attachments are dropped; when none remain, no writer window opens.
    for (const QString& path : IAttachmentManage::instance()->extract(ids))
        if (!path.isEmpty())
            paths << path;
    if (paths.isEmpty())
        return;
    // The account comes from the first selected attachment even when only other ones could be
    // read. ids cannot be empty here, because paths is not.
    const int account = IAttachmentManage::instance()->getAttachmentAccountID(ids.first());
    if (MailWriterWindow* window = MailWriterWindow::newWinWithAttachments(paths, account))
        window->show();
}

void AttachmentManageWindow::showEvent(QShowEvent* event)
{
    // The base class handles the show first. The focus is chosen only for shows the program makes,
    // not for spontaneous ones from the window system.
    StretchWidget::showEvent(event);
    // Without a chosen focus widget the window's activation gives the focus to the first one of the tab
    // chain, the folder picker, and typed letters only moved its current row.
    if (!event->spontaneous())
        OpeningFocus::apply(this, nullptr);
}

void AttachmentManageWindow::showMaximized()
{
    // Maximizing is left to the title bar rather than the base widget.
    m_titleBar->showMaximized();
}
