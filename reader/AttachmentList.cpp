/*
 * Shows a mail's attachments as icon-mode items flowing left to right and wrapping into rows, and
 * sizes itself to fit them. setMailID rebuilds the items from the engine's attachment names and
 * sizes, keeps each raw name under EntryRole, and remembers the last item, whose bottom drives
 * expandedHeight and collapsedHeight. The fold strip with its two buttons lies over the list's
 * bottom edge; the buttons switch between the two heights, and resizeEvent lays the items out
 * again, picks the height and moves the strip. Menu commands turn the selected rows into files in
 * the engine's cache through IMail and pass them on to opening, the clipboard or saving.
 */
#include "AttachmentList.h"

#include "AttachmentListDelegate.h"
#include "OpenWith.h"
#include "gantry/FileHelpers.h"
#include "gantry/QssWidget.h"
#include "gantry/TextHelpers.h"
#include "gantry/UiHelpers.h"
#include "maillist/MailListModel.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>

namespace {
// The strip is folded once the items reach below three rows of 26 px.
const int kFoldBottom = 78;
// Space added below the last item in both heights.
const int kMargin = 6;
// The folded height above the fold strip: 71 plus the strip's 29 gives a folded list of 100.
const int kCollapsedBase = 71;
// expandedHeight minus the strip's height must reach this before the list can be folded at all.
const int kFoldRowsHeight = 104;
const int kFoldStripHeight = 29;
const int kLabelWidth = 80;
} // namespace

AttachmentList::AttachmentList(QWidget* parent)
    : QListWidget(parent)
    , m_hideAttachmentWidget(new QssWidget(this))
    , m_hideButton(new QPushButton(m_hideAttachmentWidget))
    , m_showButton(new QPushButton(m_hideAttachmentWidget))
    , m_lineWidget(new QssWidget(m_hideAttachmentWidget))
    , m_label(new QLabel(tr("attachment:"), this))
    , m_menu(new QMenu(this))
    , m_openWithMenu(new QMenu(tr("Open with"), m_menu))
    , m_openAction(new QAction(tr("open"), this))
    , m_selectProgramAction(new QAction(QStringLiteral("      ") + tr("Open As"), this))
{
    setObjectName(QStringLiteral("m_attachmentList"));
    setFlow(QListView::LeftToRight);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setViewMode(QListView::IconMode);
    // All items in one pass: the strip's height is the last item's bottom, and a layout in batches
    // (100 items each, the rest on later timer turns) leaves the items past the first batch without a
    // place when the height is measured, so a mail with more than 100 attachments showed none.
    setLayoutMode(QListView::SinglePass);
    setWrapping(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setMouseTracking(true);
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/attachmentlist.qss")));
    setItemDelegate(new AttachmentListDelegate(this));

    m_label->setObjectName(QStringLiteral("m_attachmentLabel"));
    // In the list's left border, beside the first row.
    m_label->setGeometry(6, 10, kLabelWidth, 18);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hideAttachmentWidget->setObjectName(QStringLiteral("m_hideAttachmentWidget"));
    m_hideButton->setObjectName(QStringLiteral("m_hideAttachmentButton"));
    m_showButton->setObjectName(QStringLiteral("m_showAttachmentButton"));
    m_lineWidget->setObjectName(QStringLiteral("lineWidget"));
    m_lineWidget->move(2, 14);
    m_lineWidget->hide();
    auto* strip = new QHBoxLayout(m_hideAttachmentWidget);
    strip->setSpacing(0);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch();
    strip->addWidget(m_hideButton);
    strip->addWidget(m_showButton);
    strip->addStretch();
    m_hideButton->hide();
    // A 1 px line between 14 px borders.
    m_hideAttachmentWidget->setFixedHeight(kFoldStripHeight);
    // This is the width at construction; resizeEvent keeps the strip as wide as the list
    // afterwards.
    m_hideAttachmentWidget->setFixedWidth(width());
    // This is only a first place; resizeEvent moves the strip to the list's bottom edge whenever
    // the list is resized.
    m_hideAttachmentWidget->move(0, 67);

    m_menu->setObjectName(QStringLiteral("attachmentMenu"));
    m_openWithMenu->setObjectName(QStringLiteral("openWithMenu"));
    m_menu->addAction(m_openAction);
    m_menu->addMenu(m_openWithMenu);
    QAction* copy = m_menu->addAction(tr("Copy"));
    QAction* saveAs = m_menu->addAction(tr("Save As"));
    QAction* saveAll = m_menu->addAction(tr("Save All Attachment"));
    copy->setObjectName(QStringLiteral("copyAction"));
    saveAs->setObjectName(QStringLiteral("saveAsAction"));
    saveAll->setObjectName(QStringLiteral("saveAllAction"));
    m_openAction->setObjectName(QStringLiteral("openAction"));
    m_selectProgramAction->setObjectName(QStringLiteral("selectProgramAction"));

    connect(m_openAction, &QAction::triggered, this, &AttachmentList::openCurrent);
    connect(m_selectProgramAction, &QAction::triggered, this, &AttachmentList::openCurrentWithChooser);
    connect(copy, &QAction::triggered, this, &AttachmentList::copySelected);
    connect(saveAs, &QAction::triggered, this, &AttachmentList::saveSelected);
    connect(saveAll, &QAction::triggered, this, &AttachmentList::saveAll);
    // A double click goes through the open action, so it opens only when exactly one row is
    // selected.
    connect(this, &QListWidget::itemDoubleClicked, m_openAction, &QAction::trigger);
    connect(m_hideButton, &QPushButton::clicked, this, &AttachmentList::collapse);
    connect(m_showButton, &QPushButton::clicked, this, &AttachmentList::expand);
    connect(MailListModel::instance(), &MailListModel::sigKeysChanged, this, &AttachmentList::updateKeys);

    // Starts with no mail: there are no items, so the list is hidden and both buttons show a total
    // of 0.
    setMailID(-1);
}

AttachmentList::~AttachmentList()
{
    disconnect(MailListModel::instance(), &MailListModel::sigKeysChanged, this, &AttachmentList::updateKeys);
}

QWidget* AttachmentList::foldStrip() const
{
    return m_hideAttachmentWidget;
}

void AttachmentList::setMailID(int mailId)
{
    // Reset before clear() deletes the items, so the pointer never outlives its item.
    m_lastItem = nullptr;
    clear();
    m_mailID = mailId;
    IMail* mail = Singleton<IMail>::instance();
    IMailList* list = Singleton<IMailList>::instance();
    // A group id gets no items, and neither does a missing engine interface; the list then hides.
    if (mail && list && mailId != -1 && !list->isGroupID(mailId)) {
        QStringList names;
        QList<qint64> sizes;
        // sizes.value(i) gives 0 for a name without a size, so a shorter size list still fills
        // every item.
        mail->Attachment(mailId, names, &sizes);
        for (int i = 0; i < names.size(); ++i) {
            // The name came with the mail: shown without path parts or control characters.
            auto* item = new QListWidgetItem(FileIcon(names[i]), SafeFileName(QFileInfo(names[i]).fileName()));
            // The raw name stays under EntryRole for the open-with menu; only the shown text is
            // made safe.
            item->setData(EntryRole, names[i]);
            item->setData(SizeTextRole, GetHumanSize(sizes.value(i), 1));
            item->setToolTip(PlainToolTip(item->text()));
            addItem(item);
            // Ends as the last item added, whose rectangle sets both heights.
            m_lastItem = item;
        }
    }
    setVisible(count() > 0);
    // Emitting the show button's click runs expand(), so each mail with attachments starts
    // unfolded with its height set at once.
    if (count() > 0)
        emit m_showButton->clicked(false);
    updateKeys();
    // The total on the buttons comes from the engine's count, not from the items added; tr also
    // gets it as the plural count.
    const int attachments = mail && mailId != -1 ? mail->AttachmentNumber(mailId) : 0;
    const QString total = tr("Total %1 Attachments", nullptr, attachments).arg(attachments);
    m_hideButton->setText(total);
    m_showButton->setText(total);
}

void AttachmentList::updateKeys()
{
    const QStringList keys = MailListModel::instance()->attachmentKeys();
    // Every item gets the same key list, which the delegate highlights in both names and sizes.
    for (int i = 0; i < count(); ++i)
        item(i)->setData(KeysRole, keys);
}

int AttachmentList::lastItemBottom() const
{
    // Returns 0 without items; otherwise the bottom edge of the last item's rectangle in the view.
    if (!m_lastItem)
        return 0;
    const QRect r = visualItemRect(m_lastItem);
    return r.y() + r.height();
}

int AttachmentList::expandedHeight() const
{
    // Without items the height is only the margin. For example, bottom 100 is past 78, so 100 + 29
    // (strip) + 6 = 135; bottom 52 (two rows) gives 52 + 6 = 58, with no room kept for the strip.
    if (!m_lastItem)
        return kMargin;
    const int bottom = lastItemBottom();
    return bottom + (bottom > kFoldBottom ? m_hideAttachmentWidget->height() : 0) + kMargin;
}

int AttachmentList::collapsedHeight() const
{
    // Returns 0 with no engine, no mail or no items. For example, bottom 52 is under 78, so 52 + 6
    // = 58, the same as unfolded; bottom 100 folds to 29 + 71 = 100.
    if (!Singleton<IMail>::instance() || m_mailID == -1 || !m_lastItem)
        return 0;
    const int bottom = lastItemBottom();
    return bottom < kFoldBottom ? bottom + kMargin : m_hideAttachmentWidget->height() + kCollapsedBase;
}

void AttachmentList::collapse()
{
    m_expanded = false;
    m_hideButton->hide();
    m_showButton->show();
    // Only the height is set here; the strip's place follows from the resize event that a changed
    // height brings.
    setFixedHeight(collapsedHeight());
}

void AttachmentList::expand()
{
    m_expanded = true;
    m_hideButton->show();
    m_showButton->hide();
    // The layout of new items is delayed: the height needs their real places.
    doItemsLayout();
    setFixedHeight(expandedHeight());
}

void AttachmentList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // The items are laid out for the new width first, so the last item's rectangle, and with it
    // both heights, follow the new rows.
    doItemsLayout();
    int h = height();
    const int expanded = expandedHeight();
    // The list is foldable only when expandedHeight minus the strip's 29 reaches 104, that is,
    // when the bottom is 98 or more. For example, bottom 100 gives 135 - 29 = 106 and keeps the
    // chosen state's height; bottom 52 gives 58 - 29 = 29, so the strip hides and the list takes
    // its unfolded height.
    if (expanded - m_hideAttachmentWidget->height() >= kFoldRowsHeight) {
        if (m_expanded && h != expanded) {
            h = expanded;
            setFixedHeight(h);
        } else if (!m_expanded && h != collapsedHeight()) {
            h = collapsedHeight();
            setFixedHeight(h);
        }
        m_hideAttachmentWidget->show();
    } else {
        m_hideAttachmentWidget->hide();
        h = expanded;
        setFixedHeight(h);
    }
    m_hideAttachmentWidget->setFixedWidth(width());
    // The strip sits on the list's bottom edge, whichever height was chosen.
    m_hideAttachmentWidget->move(0, h - m_hideAttachmentWidget->height());
    // The line is 4 px narrower than the list and never goes below 0.
    m_lineWidget->setFixedWidth(qMax(0, width() - 4));
}

void AttachmentList::wheelEvent(QWheelEvent* event)
{
    // The reading pane around the list scrolls.
    event->ignore();
}

QList<int> AttachmentList::selectedRows() const
{
    QList<int> rows;
    for (QListWidgetItem* i : selectedItems())
        rows << row(i);
    // Sorted so paths and names come in list order, whatever order the rows were chosen in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString AttachmentList::pathOf(int r) const
{
    // Empty for a row outside the list or when no mail is shown.
    if (r < 0 || r >= count() || m_mailID == -1)
        return QString();
    return Singleton<IMail>::instance()->GetAttachment(m_mailID, r);
}

QStringList AttachmentList::pathsOf(const QList<int>& rows) const
{
    if (m_mailID == -1 || rows.isEmpty())
        return QStringList();
    // One reading of the mail for all of them.
    return Singleton<IMail>::instance()->GetAttachments(m_mailID, rows);
}

bool AttachmentList::prepareContextMenu()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return false;
    const bool one = rows.size() == 1;
    m_openAction->setEnabled(one);
    m_openWithMenu->setEnabled(one);
    m_openWithMenu->clear();
    if (one) {
        // Uses the current item when it is among the selected ones, else the first selected row;
        // the open-with entries are built for that row.
        QListWidgetItem* current = currentItem() && currentItem()->isSelected() ? currentItem() : item(rows.first());
        const int r = row(current);
        // Passes a function rather than a path, so the menu asks for the row's file when it needs
        // it instead of getting it now.
        OpenWith::fillOpenWithMenu(m_openWithMenu, current->data(EntryRole).toString(),
                                   [this, r] { return pathOf(r); });
        m_openWithMenu->addAction(m_selectProgramAction);
    }
    return true;
}

void AttachmentList::mousePressEvent(QMouseEvent* event)
{
    // The base press runs first, so a right click has already updated the selection before the
    // menu is filled from it.
    QListWidget::mousePressEvent(event);
    // No menu appears when nothing is selected.
    if (event->button() != Qt::RightButton || !prepareContextMenu())
        return;
    m_menu->exec(event->globalPos());
}

void AttachmentList::openCurrent()
{
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    const QString path = pathOf(rows.first());
    // Nothing happens when the attachment cannot be read.
    if (path.isEmpty())
        return;
    OpenWith::openFile(path, this);
}

void AttachmentList::openCurrentWithChooser()
{
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    OpenWith::OpenFileBySelectDefault(pathOf(rows.first()), this);
}

void AttachmentList::copySelected()
{
    QList<QUrl> urls;
    for (const QString& path : pathsOf(selectedRows())) {
        // Blank paths, from attachments that cannot be read, are left out; when none remain, the
        // clipboard is not touched.
        if (!path.trimmed().isEmpty())
            urls << QUrl::fromLocalFile(path);
    }
    if (urls.isEmpty())
        return;
    // The clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    data->setUrls(urls);
    QApplication::clipboard()->setMimeData(data);
}

void AttachmentList::saveSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // One row saves through the single-file dialog; several rows go through the multi-file one,
    // using the items' shown names.
    if (rows.size() == 1) {
        const QString path = pathOf(rows.first());
        if (!path.isEmpty())
            SaveAs(path, this);
        return;
    }
    QStringList paths;
    QStringList names;
    pathsAndNames(rows, &paths, &names);
    SaveAs(paths, names, this);
}

void AttachmentList::saveAll()
{
    // Every row, from first to last.
    QList<int> rows;
    for (int r = 0; r < count(); ++r)
        rows << r;
    QStringList paths;
    QStringList names;
    pathsAndNames(rows, &paths, &names);
    SaveAs(paths, names, this);
}

void AttachmentList::pathsAndNames(const QList<int>& rows, QStringList* paths, QStringList* names) const
{
    const QStringList all = pathsOf(rows);
    // Unreadable entries are skipped in both lists, so paths and names stay paired by position.
    // For example, rows 0 and 2 with row 0 unreadable give one path, row 2's file, and one name,
    // row 2's shown text.
    for (int i = 0; i < rows.size() && i < all.size(); ++i) {
        if (all.at(i).isEmpty())
            continue;
        *paths << all.at(i);
        *names << item(rows.at(i))->text();
    }
}

QStringList AttachmentList::saveRowsTo(const QList<int>& rows, const QString& dir) const
{
    QStringList paths;
    QStringList names;
    pathsAndNames(rows, &paths, &names);
    // CopyFilesTo gets only the readable rows, and its result is returned unchanged.
    return CopyFilesTo(paths, names, dir);
}
