/*
 * Edits the text of one chip and completes it from the contacts. Each text change restarts a
 * single-shot timer. Its timeout, or a contacts-changed notice relayed as a queued sigSetText,
 * runs slotSearchAddress, which fills the model and shows it as a floating list under the edit.
 * Picking a row with the mouse, Space, ";" or Return either sets the completion text and emits
 * editingFinished, or expands a group into member entries sent through sigAddMailList and marks
 * the edit "isGroup". Keys pressed on an empty edit, and clipboard contents of several entries or
 * of files, become signals for the bar.
 */
#include "AddressLineEdit.h"

#include "AddressListModel.h"
#include "ComposerRules.h"
#include "gantry/TextHelpers.h"
#include "marrow/EngineEvents.h"
#include "marrow/IContactInfo.h"
#include "tessel/Notify.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

namespace {
// Clipboard format holding a whole address list; it is checked before plain text.
const char* const kAddressListFormat = "application/x-addressList";

// No data gives no entries. Otherwise the list format is decoded, or else the text is split into
// addresses.
QStringList clipboardEntries(const QMimeData* data)
{
    if (!data)
        return {};
    if (data->hasFormat(QString::fromLatin1(kAddressListFormat)))
        return Composer::decodeAddressList(data->data(QString::fromLatin1(kAddressListFormat)));
    return SplitEmailAddress(data->text());
}
}

AddressLineEdit::AddressLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("m_listView"));
    // As a tool-tip window the list floats as its own top-level window, so it is placed in global
    // coordinates.
    m_listView->setWindowFlags(Qt::ToolTip);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setUniformItemSizes(true);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->hide();
    m_model = new AddressListModel(this);
    m_listView->setModel(m_model);
    m_searchTimer = new QTimer(this);
    // Single-shot and restarted on each keystroke, so a search runs once typing pauses.
    m_searchTimer->setSingleShot(true);

    m_cutAction = new QAction(tr("Cut"), this);
    m_copyAction = new QAction(tr("Copy"), this);
    m_pasteAction = new QAction(tr("Paste"), this);
    m_deleteAction = new QAction(tr("Delete"), this);
    m_selectAllAction = new QAction(tr("SelectAll"), this);

    // Registered with this edit as the context. The destructor removes the registration, and the
    // two must stay paired or the callback would be handed a destroyed edit.
    AddNotify(NOTIFY_CONTACT, &AddressLineEdit::notifyCallback, this);

    // Queued, so a notice raised on another thread runs the search on the edit's own thread.
    connect(this, &AddressLineEdit::sigSetText, this, &AddressLineEdit::slotSearchAddress, Qt::QueuedConnection);
    connect(this, &QLineEdit::textChanged, this, &AddressLineEdit::slotUpdateListWidget);
    connect(m_listView, &QListView::pressed, this, &AddressLineEdit::slotCompleteText);
    connect(m_searchTimer, &QTimer::timeout, this, &AddressLineEdit::slotSearchAddress);
    connect(m_cutAction, &QAction::triggered, this, &QLineEdit::cut);
    connect(m_copyAction, &QAction::triggered, this, &QLineEdit::copy);
    connect(m_pasteAction, &QAction::triggered, this, &AddressLineEdit::pasteFromClipboard);
    connect(m_deleteAction, &QAction::triggered, this, &QLineEdit::del);
    // With nothing typed, Select All applies to the bar's chips rather than to the empty text.
    connect(m_selectAllAction, &QAction::triggered, this, [this]() {
        if (text().isEmpty())
            emit sigSelectAll();
        else
            selectAll();
    });
}

AddressLineEdit::~AddressLineEdit()
{
    DeleteNotify(&AddressLineEdit::notifyCallback, this);
}

void AddressLineEdit::notifyCallback(int event, void* data, void* context)
{
    Q_UNUSED(data);
    // Any thread: only a queued signal crosses over to the editor.
    if (event == EV_CONTACTS_CHANGED && context)
        emit static_cast<AddressLineEdit*>(context)->sigSetText();
}

void AddressLineEdit::slotUpdateListWidget()
{
    // For example, typing "an" quickly runs one search SearchDelayMs after the "n". Emptying the
    // text hides the list at once.
    if (!text().isEmpty()) {
        m_searchTimer->stop();
        m_searchTimer->start(SearchDelayMs);
    } else {
        m_listView->hide();
    }
}

void AddressLineEdit::slotSearchAddress()
{
    // Stopped because this slot also runs from the queued contacts notice, which makes a pending
    // timeout redundant.
    m_searchTimer->stop();
    if (text().isEmpty()) {
        m_listView->hide();
        return;
    }
    // Updates are held while the model is searched. Detaching and reattaching the model makes the
    // view read the refreshed rows afresh.
    m_listView->setUpdatesEnabled(false);
    m_model->search(text());
    m_model->refresh();
    m_listView->setModel(nullptr);
    m_listView->setModel(m_model);
    const int rows = m_model->rowCount();
    if (rows == 0) {
        m_listView->setUpdatesEnabled(true);
        m_listView->hide();
        return;
    }
    // Widths are measured with a fixed 12 px font. The width starts at 220 px or the typed text's
    // width, grows to the widest row, then adds 40, capped at 700. A widest row of 300 gives 340.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(text());
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const int x = below.x();
    const int y = below.y() + 1;
    m_listView->move(x, y);
    int w = qMax(220, tw);
    for (int row = 0; row < rows; ++row)
        w = qMax(w, metrics.horizontalAdvance(m_model->data(m_model->index(row), Qt::DisplayRole).toString()));
    // The height fits at most MaxPopupRows rows, and a scroll bar shows only when there are more.
    const int shown = qMin<int>(rows, MaxPopupRows);
    m_listView->setVerticalScrollBarPolicy(rows > MaxPopupRows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w = qMin(w + 40, 700);
    m_listView->setFixedWidth(w);
    m_listView->setFixedHeight(shown * PopupRowHeight);
    m_listView->setUpdatesEnabled(true);
    // The first row is current, so Space, ";" or Return picks it without the arrow keys.
    m_listView->setCurrentIndex(m_model->index(0));
    // If the list would pass the right edge of the screen under the edit, or of the primary
    // screen, it is moved left to end there. Right edge 1919, x 1800 and width 340 put it at 1580.
    QScreen* screen = QGuiApplication::screenAt(below);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect();
    if (desk.isValid() && desk.right() + 1 < x + w)
        m_listView->move(desk.right() + 1 - w, y);
    m_listView->show();
}

// Returns true only for a contact of type 2, which is treated as a group: its members are emitted,
// the text is left as is, and "isGroup" makes setModelData skip storing it. Otherwise the
// completion text replaces what was typed, and false tells the caller to finish the chip. An
// invalid index changes nothing.
bool AddressLineEdit::completeFromIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    const int id = m_model->idAt(index.row());
    if (IContactInfo::instance()->getContactType(id) == 2) {
        QString text;
        QSet<int> visited;
        expandGroup(id, text, visited);
        QStringList members = text.split(QLatin1Char(';'));
        setProperty("isGroup", QStringLiteral("true"));
        emit sigAddMailList(members);
        return true;
    }
    setText(m_model->data(index, AddressListModel::CompletionRole).toString());
    return false;
}

// Depth first. visited keeps any group from being expanded twice, so groups that contain each
// other still end.
void AddressLineEdit::expandGroup(int groupId, QString& out, QSet<int>& visited)
{
    IContactInfo* contacts = IContactInfo::instance();
    visited.insert(groupId);
    const int n = contacts->getGroupMemberCount(groupId, 1);
    for (int i = 0; i < n; ++i) {
        const int member = contacts->getGroupMemberId(groupId, i);
        const int kind = contacts->getContactType(member);
        // Kinds 1 and 3 add one "name<key>;" entry each, and a member group is expanded in place.
        if (kind == 1 || kind == 3) {
            QString name = contacts->getContactName(member, 0);
            const QString email = contacts->getContactEmail(member, 0);
            const QString shown = ChangeEmailToStandardAddress(email, false);
            const QString key = ChangeEmailToStandardAddress(email, true);
            // Without a name, the part of the shown form before the key is used. The whole shown
            // form is used when the key starts it or is absent.
            if (name.trimmed().isEmpty()) {
                const int k = shown.indexOf(key);
                name = k <= 0 ? shown : shown.left(k - 1);
            }
            out += name + tr("<") + key + tr(">;");
        } else if (kind == 2 && !visited.contains(member)) {
            expandGroup(member, out, visited);
        }
    }
}

void AddressLineEdit::slotCompleteText(const QModelIndex& index)
{
    // A group chosen by a click has already been sent, so only a single address finishes the chip.
    if (!completeFromIndex(index))
        emit editingFinished();
    m_listView->hide();
}

void AddressLineEdit::finishWithEnter()
{
    // Read and cleared by the delegate's slotEditFinished, which passes it to the bar as isEnter.
    setProperty("isEnter", QStringLiteral("true"));
    emit editingFinished();
}

void AddressLineEdit::pasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // File URLs become attachments; a non-local URL gives an empty name in its place.
    if (data && data->hasFormat(QStringLiteral("text/uri-list")) && !data->urls().isEmpty()) {
        QStringList files;
        for (const QUrl& url : data->urls())
            files << (url.isLocalFile() ? url.toLocalFile() : QString());
        emit sigAddAttachmentList(files);
        return;
    }
    const QStringList entries = clipboardEntries(data);
    // Several entries go to the bar to become chips. A single entry is typed here and finished,
    // and none does nothing.
    if (entries.size() > 1) {
        emit sigPaste();
    } else if (entries.size() == 1) {
        setText(entries.first().trimmed());
        emit editingFinished();
    }
}

void AddressLineEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_listView->isVisible()) {
        const int n = m_model->rowCount();
        // The arrows wrap around. With 3 rows, Down from row 2 goes to 0 and Up from 0 goes to 2;
        // with no current row (-1), Down gives 0.
        const int c = m_listView->currentIndex().row();
        if (key == Qt::Key_Down) {
            m_listView->setCurrentIndex(m_model->index(c + 1 >= n ? 0 : c + 1));
            return;
        }
        if (key == Qt::Key_Up) {
            m_listView->setCurrentIndex(m_model->index(c - 1 < 0 ? n - 1 : c - 1));
            return;
        }
        if (key == Qt::Key_Escape) {
            m_listView->hide();
            return;
        }
        // Ctrl+Return sends the mail: it commits what is typed, not a popup row.
        if ((key == Qt::Key_Space || key == Qt::Key_Semicolon || enter) && !ctrl) {
            // A group pick is complete in itself. Anything else finishes the chip, marking Enter
            // when Return was used.
            const QModelIndex current = m_listView->currentIndex();
            const bool group = current.isValid() && completeFromIndex(current);
            if (!group) {
                if (enter)
                    finishWithEnter();
                else
                    emit editingFinished();
            }
            m_listView->hide();
            return;
        }
        // Any other key closes the list and edits the text, and the text change then schedules a
        // new search.
        m_listView->hide();
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool empty = text().isEmpty();
    // Space and ";" finish the chip without being typed, even when the text is empty.
    if (key == Qt::Key_Space || key == Qt::Key_Semicolon) {
        emit editingFinished();
    } else if (enter) {
        finishWithEnter();
        // Ctrl+Return also sends: the window's shortcut sees it after the chip is committed.
        if (ctrl)
            event->ignore();
    } else if (key == Qt::Key_Delete) {
        // Delete acts on the bar's selected chips, not on the text.
        emit sigDeleteSelected();
    } else if (ctrl && key == Qt::Key_A) {
        // Ctrl+A selects the chips and finishes this one.
        emit sigSelectAll();
        emit editingFinished();
    } else if (ctrl && key == Qt::Key_V) {
        pasteFromClipboard();
    } else if (ctrl && key == Qt::Key_C) {
        // With nothing typed, copy and cut act on the chips.
        if (empty)
            emit sigCopy();
        else
            copy();
    } else if (ctrl && key == Qt::Key_X) {
        if (empty)
            emit sigCut();
        else
            cut();
    } else if (key == Qt::Key_Left && empty) {
        // On an empty edit, Left, Home, Shift+Home and Backspace are handed to the bar.
        emit sigLeft();
    } else if (key == Qt::Key_Home && (event->modifiers() & Qt::ShiftModifier) && empty) {
        emit sigShiftHome();
    } else if (key == Qt::Key_Home && empty) {
        emit sigHome();
    } else if (key == Qt::Key_Backspace && empty) {
        emit sigBackspace();
    } else {
        QLineEdit::keyPressEvent(event);
    }
}

void AddressLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab) {
        // The release of the Tab that opened this (empty) entry in the next bar keeps it open.
        if (!text().isEmpty())
            emit editingFinished();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void AddressLineEdit::mousePressEvent(QMouseEvent* event)
{
    // The press state is reported before the base handling, and the release below does the same.
    m_mousePressed = true;
    emit sigMousePressed(true);
    QLineEdit::mousePressEvent(event);
}

void AddressLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    m_mousePressed = false;
    emit sigMousePressed(false);
    QLineEdit::mouseReleaseEvent(event);
}

void AddressLineEdit::focusOutEvent(QFocusEvent* event)
{
    // The list stays open only while it holds the focus itself.
    if (!m_listView->hasFocus())
        m_listView->hide();
    // Losing the focus does not finish the chip the way Return or ";" do (the delegate commits the
    // text as it stands): the line edit's own editingFinished is held back.
    const QSignalBlocker quiet(this);
    QLineEdit::focusOutEvent(event);
}

void AddressLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(m_cutAction);
    menu.addAction(m_copyAction);
    menu.addAction(m_pasteAction);
    menu.addAction(m_deleteAction);
    menu.addAction(m_selectAllAction);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Paste needs text on the clipboard; cut, copy and delete need a selection.
    m_pasteAction->setEnabled(data && data->hasText());
    m_cutAction->setEnabled(hasSelectedText());
    m_copyAction->setEnabled(hasSelectedText());
    m_deleteAction->setEnabled(hasSelectedText());
    m_selectAllAction->setEnabled(true);
    // The menu is local, and exec blocks until it closes.
    menu.exec(event->globalPos());
}
