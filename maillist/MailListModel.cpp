/*
 * Exposes the engine's current mail list as a two-level item model: groups at the top level and
 * their mails below. Each index carries an engine id in its internal pointer, and the engine's
 * isGroupID tells groups from mails. The model stores no rows of its own and reads the engine and
 * the mail singleton on every call. Search keys are kept by scope in m_keys. They are also handed
 * to the engine's search and returned through the key roles for highlighting.
 */
#include "MailListModel.h"

#include "folders/FolderNames.h"
#include "gantry/TextHelpers.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/MailListLogic.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QVector>

namespace {
// The singleton is created on first use with the application as its parent. The destructor clears
// it so that instance() builds a new one afterwards.
MailListModel* s_instance = nullptr;

IMailList* engineList()
{
    return Singleton<IMailList>::instance();
}

// Ids travel in the index's internal pointer.
int idOf(const QModelIndex& index)
{
    return static_cast<int>(reinterpret_cast<quintptr>(index.internalPointer()));
}
void* asPointer(int id)
{
    // The id goes through unsigned int so a negative id survives the round trip. For example, -5
    // is stored as 0xFFFFFFFB, and idOf's int cast gives back -5.
    return reinterpret_cast<void*>(static_cast<quintptr>(static_cast<unsigned int>(id)));
}
}

MailListModel* MailListModel::instance()
{
    if (!s_instance)
        s_instance = new MailListModel(QCoreApplication::instance());
    return s_instance;
}

MailListModel::MailListModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    // The map type is registered under this spelled name so that QVariant and queued signals can
    // carry it by that name.
    qRegisterMetaType<SearchKeyMap>("QMap<SearchScope_e,QStringList>");
}

MailListModel::~MailListModel()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QModelIndex MailListModel::index(int row, int column, const QModelIndex& parent) const
{
    IMailList* list = engineList();
    if (!list || !hasIndex(row, column, parent))
        return QModelIndex();
    int id = -1;
    if (parent.isValid()) {
        const int groupId = idOf(parent);
        // A child's row is resolved inside its parent group. A parent that is not a group, or a
        // row with no mail, yields -1 and so an invalid index.
        id = list->isGroupID(groupId) ? list->mailAt(groupId, row) : -1;
    } else {
        id = list->groupAt(row);
    }
    if (id == -1)
        return QModelIndex();
    return createIndex(row, column, asPointer(id));
}

QModelIndex MailListModel::parent(const QModelIndex& child) const
{
    IMailList* list = engineList();
    if (!child.isValid() || !list)
        return QModelIndex();
    const int id = idOf(child);
    // Groups have no parent. A mail's parent is built in column 0 at its group's row.
    if (list->isGroupID(id))
        return QModelIndex();
    const int g = list->group(id);
    if (g == -1)
        return QModelIndex();
    const int row = list->groupIndex(g);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, asPointer(g));
}

int MailListModel::rowCount(const QModelIndex& parent) const
{
    IMailList* list = engineList();
    // Only column 0 has children. Groups count at the top level and mails count under a group.
    if (parent.column() > 0 || !list)
        return 0;
    if (!parent.isValid())
        return list->groupNumber();
    const int id = idOf(parent);
    return list->isGroupID(id) ? list->mailNumber(id) : 0;
}

int MailListModel::columnCount(const QModelIndex& parent) const
{
    // Group rows and mail rows both report all ColumnCount (7) columns.
    return parent.column() > 0 ? 0 : ColumnCount;
}

QString MailListModel::groupText(int code)
{
    switch (code) {
    case MailListLogic::GroupStar: return tr("Top Mail");
    case MailListLogic::GroupToday: return tr("Today");
    case MailListLogic::GroupYesterday: return tr("Yesterday");
    case MailListLogic::GroupThisWeek: return tr("This Week");
    case MailListLogic::GroupLastWeek: return tr("Last Week");
    case MailListLogic::GroupThisMonth: return tr("This Month");
    case MailListLogic::GroupLastMonth: return tr("Last Month");
    case MailListLogic::GroupEarlier: return tr("Earlier");
    case MailListLogic::GroupUnread: return tr("Unread");
    case MailListLogic::GroupRead: return tr("Read");
    case MailListLogic::GroupWithAttachments: return tr("With Attachments");
    case MailListLogic::GroupWithoutAttachments: return tr("Without Attachments");
    case MailListLogic::GroupAll: return tr("All Mail");
    default: return QString();
    }
}

QString MailListModel::sendFailedText(const QString& cause)
{
    QStringList lines;
    // Blank lines and lines that are empty after cleaning are skipped. Example: a 300-character
    // line becomes its first 200 characters plus "…". A ninth kept line is replaced by a single
    // "…" and the loop stops, so at most 9 lines are shown.
    for (const QString& line : cause.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString shown = SafeDisplayText(line).trimmed();
        if (shown.isEmpty())
            continue;
        if (lines.size() == kMaxCauseLines) {
            lines << QStringLiteral("\u2026");
            break;
        }
        lines << (shown.size() > kMaxCauseLine ? shown.left(kMaxCauseLine) + QStringLiteral("\u2026") : shown);
    }
    return tr("Sending failed: %1").arg(lines.join(QLatin1Char('\n')));
}

QVariant MailListModel::data(const QModelIndex& index, int role) const
{
    IMailList* list = engineList();
    IMail* mail = Singleton<IMail>::instance();
    if (!index.isValid() || !list || !mail)
        return QVariant();
    const int id = idOf(index);
    const int column = index.column();
    // Group rows answer only the display text of their group code and their id.
    if (list->isGroupID(id)) {
        if (role == Qt::DisplayRole)
            return groupText(list->groupCode(id));
        if (role == IdRole)
            return id;
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case ColSender: return mail->Sender(id);
        case ColRecipients: return mail->Recipients(id);
        case ColSubject: return mail->Subject(id);
        case ColTime: return mail->Time(id);
        case ColSize: return mail->Size(id);
        case ColFolder: return FolderNames::shownPath(mail->Folder(id));
        default: return QVariant();
        }
    case Qt::ToolTipRole: {
        // The folder column's tooltip is the full folder path. Every other column shows the
        // send-failure text, or nothing when there is no error.
        if (column == ColFolder)
            return PlainToolTip(mail->folderPath(id));
        const QString cause = mail->sendError(id);
        return cause.isEmpty() ? QVariant() : QVariant(PlainToolTip(sendFailedText(cause)));
    }
    case SendFailedRole: return !mail->sendError(id).isEmpty();
    case IdRole: return id;
    case ReadRole: return mail->isReaded(id);
    case StarRole: return mail->isStar(id);
    case AttachmentRole: return mail->hasAttachment(id);
    case EncryptedSendRole: return mail->isEncryptedSend(id);
    case TextKeysRole: return keysOf(SEARCH_TEXT);
    case AttachmentKeysRole: return keysOf(SEARCH_ATTACHMENT);
    case KeysRole:
        if (column == ColSummary)
            return QVariant::fromValue(m_keys);
        // Columns 0 to 2 are cast straight to a SearchScope_e, and text keys are added. The column
        // number therefore selects the scope.
        if (column <= ColSubject && !m_keys.isEmpty())
            return keysOf(static_cast<SearchScope_e>(column)) + keysOf(SEARCH_TEXT);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MailListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColSender: return tr("Sender");
        case ColRecipients: return tr("Recipients");
        case ColSubject: return tr("Subject");
        case ColTime: return tr("Time");
        case ColSize: return tr("Size");
        case ColFolder: return tr("folder");
        case ColSummary: return tr("abbreviations");
        default: return QVariant();
        }
    }
    if (role == Qt::DecorationRole) {
        IMailList* list = engineList();
        if (!list)
            return QVariant();
        const int sortId = list->sortingColumn();
        // A header section shows the arrow when the sort id equals section + 3. For example, sort
        // id 6 marks section 3 (ColTime). Ids 0 to 2 never show an arrow.
        if (sortId > 2 && sortId == section + 3)
            return QPixmap(list->sortingOrder() ? QStringLiteral(":/image/icon_sort_down.png")
                                                : QStringLiteral(":/image/icon_sort_up.png"));
        return QVariant();
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

QModelIndex MailListModel::indexOfID(int id, int column) const
{
    IMailList* list = engineList();
    if (!list || id == -1 || column < 0 || column >= ColumnCount)
        return QModelIndex();
    if (list->isGroupID(id)) {
        const int row = list->groupIndex(id);
        return row < 0 ? QModelIndex() : createIndex(row, column, asPointer(id));
    }
    // A mail's index needs both its row in the engine and a group with a row. Without them the
    // index is invalid, even though the index itself is built from the mail's id.
    const int row = list->index(id);
    if (row < 0)
        return QModelIndex();
    const int g = list->group(id);
    const int groupRow = list->groupIndex(g);
    if (g == -1 || groupRow < 0)
        return QModelIndex();
    return createIndex(row, column, asPointer(id));
}

QModelIndex MailListModel::firstRowIndex(int column) const
{
    // The internal pointer is null, so idOf gives 0 for this index.
    return createIndex(0, column, nullptr);
}

void MailListModel::sortBy(int sortId)
{
    IMailList* list = engineList();
    if (!list)
        return;
    // The signal is emitted before the engine sorts, so listeners still see the order from before
    // the sort.
    emit sigBeAboutToSort();
    list->sortBy(sortId);
}

void MailListModel::search(const KeyList& keys)
{
    // The key pairs are regrouped by scope. For example, ("foo", subject) and ("bar", text) give
    // {subject: [foo], text: [bar]}.
    m_keys.clear();
    for (const auto& key : keys)
        m_keys[key.second].append(key.first);
    if (IMailList* list = engineList())
        list->search(keys);
    // The signal is emitted even when there is no engine, because the keys have changed either
    // way.
    emit sigKeysChanged();
}

void MailListModel::clear()
{
    m_keys.clear();
    // Clearing is a search with an empty key list.
    if (IMailList* list = engineList())
        list->search(KeyList());
    emit sigKeysChanged();
}

void MailListModel::searchAll()
{
    // The list pane's "search all" button: the search already covers every mail the engine holds.
}

QStringList MailListModel::textKeys() const
{
    return keysOf(SEARCH_TEXT);
}

QStringList MailListModel::subjectKeys() const
{
    return keysOf(SEARCH_SUBJECT);
}

QStringList MailListModel::attachmentKeys() const
{
    // Text keys match attachment names too, so they are added to the attachment keys.
    return keysOf(SEARCH_ATTACHMENT) + keysOf(SEARCH_TEXT);
}

int MailListModel::exportTo(int mailId, const QString& directory)
{
    IMailList* list = engineList();
    // Exports one mail. It returns 0 when there is no engine.
    return list ? list->exportTo(QVector<int>{mailId}, directory) : 0;
}

int MailListModel::selectionInfo(const QSet<int>& ids, int* count, qint64* totalSize, int* firstID, bool* anyUnread,
                                 bool* anyUnstarred) const
{
    *count = ids.size();
    IMail* mail = Singleton<IMail>::instance();
    if (totalSize) {
        qint64 sum = 0;
        // Without the mail singleton, the total size is 0 and both flags are false.
        if (mail)
            for (int id : ids)
                sum += mail->Size(id);
        *totalSize = sum;
    }
    if (firstID && !ids.isEmpty())
        *firstID = *ids.constBegin();
    if (anyUnread) {
        *anyUnread = false;
        if (mail)
            for (int id : ids)
                if (!mail->isReaded(id)) {
                    *anyUnread = true;
                    break;
                }
    }
    if (anyUnstarred) {
        *anyUnstarred = false;
        if (mail)
            for (int id : ids)
                if (!mail->isStar(id)) {
                    *anyUnstarred = true;
                    break;
                }
    }
    return 0;
}
