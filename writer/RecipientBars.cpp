/*
 * Holds the four recipient fields of the composer header (To, Cc, Bcc and mass-to-single), each an
 * address bar with a caption button and a line below it, and places them into the header with
 * addRows. The event filter and tabFrom move the keyboard focus from caption to bar and from bar
 * to bar, and extend a mouse selection over the chips. Turning mass-to-single on or off shows one
 * bar instead of the other three and calls merge to copy the addresses across. to, cc and bcc then
 * read whichever bars the mode counts, and m_hasRecipients follows the same rule.
 */
#include "RecipientBars.h"

#include "AddressBar.h"
#include "ComposerRules.h"
#include "marrow/IContactInfo.h"
#include "pinfold/WSelectContactDialog.h"

#include <QHBoxLayout>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Entry f of each table names the widgets of field f, so the order must match the field constants
// the arrays are indexed with.
const char* const kBarNames[4] = {"m_toEdit", "m_ccEdit", "m_bccEdit", "m_massSingleEdit"};
const char* const kButtonNames[4] = {"m_addresseeBtn", "m_carbonCopyBtn", "m_blindCarbonCopyBtn", "m_massSingleBtn"};
const char* const kLineNames[4] = {"m_addresseeBottomLabel", "m_carbonCopyBottomLabel", "m_blindCarbonBottomLabel",
                                   "m_massSingleBottomLabel"};
}

RecipientBars::RecipientBars(QObject* parent)
    : QObject(parent)
{
    // The lambda captures f, so each bar's sigTab tells tabFrom which field it came from. The
    // filter goes on both the bar and its viewport: mouse moves arrive at the viewport, while
    // focus changes arrive at the bar itself.
    for (int f = 0; f < 4; ++f) {
        m_bars[f] = new AddressBar;
        m_bars[f]->setObjectName(QString::fromLatin1(kBarNames[f]));
        m_buttons[f] = new QPushButton;
        m_buttons[f]->setObjectName(QString::fromLatin1(kButtonNames[f]));
        m_buttons[f]->setFocusPolicy(Qt::TabFocus);
        m_lines[f] = new QLabel;
        m_lines[f]->setObjectName(QString::fromLatin1(kLineNames[f]));
        m_lines[f]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_bars[f], &AddressBar::sigHasText, this, &RecipientBars::slotCanSendEmail);
        connect(m_bars[f], &AddressBar::sigAddAttachmentList, this, &RecipientBars::sigAddAttachmentList);
        connect(m_buttons[f], &QPushButton::clicked, this, &RecipientBars::sigContactsRequested);
        connect(m_bars[f], &AddressBar::sigTab, this, [this, f]() { tabFrom(f); });
        m_buttons[f]->installEventFilter(this);
        m_bars[f]->installEventFilter(this);
        m_bars[f]->viewport()->installEventFilter(this);
    }
    // Of the four captions, only Cc can be checked.
    m_buttons[CcField]->setCheckable(true);
    m_massSingleLabel = new QLabel;
    m_massSingleLabel->setObjectName(QStringLiteral("m_massSingleLabel"));
}

// Each field gets a row with its top-aligned button, a 10 px gap and its bar, then a row for its
// line. The mass field also gets the explanatory label, indented by 72 px. The header starts with
// Bcc and the whole mass-to-single group hidden.
void RecipientBars::addRows(QVBoxLayout* header)
{
    for (int f = 0; f < 4; ++f) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(m_buttons[f], 0, Qt::AlignTop);
        row->addSpacing(10);
        row->addWidget(m_bars[f]);
        header->addLayout(row);
        if (f == MassField) {
            // One bar for every recipient, each of whom gets a copy naming only himself.
            auto* note = new QHBoxLayout;
            note->setContentsMargins(0, 0, 0, 0);
            note->addSpacing(72);
            note->addWidget(m_massSingleLabel);
            header->addLayout(note);
        }
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(m_lines[f]);
        header->addLayout(line);
    }
    showBcc(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_buttons[MassField], m_bars[MassField], m_massSingleLabel, m_lines[MassField]})
        w->hide();
}

// To moves on to Cc. Cc moves on to Bcc only while Bcc is shown; isVisibleTo the parent makes this
// work even before the window is shown. Every other case, including Bcc and the mass bar, leaves
// the fields through sigTabOut.
void RecipientBars::tabFrom(int field)
{
    int next = -1;
    if (field == ToField)
        next = CcField;
    else if (field == CcField && m_bars[BccField]->isVisibleTo(m_bars[BccField]->parentWidget()))
        next = BccField;
    if (next < 0) {
        emit sigTabOut();
        return;
    }
    m_bars[next]->startNewEntry();
}

bool RecipientBars::eventFilter(QObject* watched, QEvent* event)
{
    for (AddressBar* bar : m_bars) {
        // Pressed on the free area (or in the chip editor) and moved over the chips: they are selected.
        if (watched == bar->viewport() && event->type() == QEvent::MouseMove
            && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            bar->extendPressSelection(static_cast<QMouseEvent*>(event)->pos());
        else if (watched == bar->viewport() && event->type() == QEvent::HoverMove)
            bar->extendPressSelection(static_cast<QHoverEvent*>(event)->pos());
        // Leaving the bar drops its selection, except for its own context menu (which acts on it).
        if (watched == bar && event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            bar->clearSelection();
    }
    // Reaching the Cc or Bcc caption with the keyboard goes on into its bar with a new entry. Going
    // backwards (Shift+Tab) stops at the caption: else the bar would never let the focus go back.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::BacktabFocusReason) {
        // Returning true consumes the FocusIn, so the caption never keeps the focus when it is
        // reached forwards.
        for (int f : {CcField, BccField}) {
            if (watched == m_buttons[f]) {
                m_bars[f]->startNewEntry();
                return true;
            }
        }
    }
    // Tab on a field's button goes into its bar with a new entry.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Tab is taken here. Shift+Tab and other modified tabs go on to the default
        // handling.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            for (int f = 0; f < 4; ++f) {
                if (watched == m_buttons[f]) {
                    m_bars[f]->startNewEntry();
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void RecipientBars::setCaptions()
{
    m_buttons[ToField]->setText(tr("Addressee"));
    m_buttons[CcField]->setText(tr("CC"));
    m_buttons[BccField]->setText(tr("BCC"));
    m_buttons[MassField]->setText(tr("Mass to single"));
    m_massSingleLabel->setText(tr("Each recipient see only their E-mail address"));
}

// A field outside 0..3 yields null, and applySelectedContacts relies on this to refuse a bad
// field.
AddressBar* RecipientBars::bar(int field) const
{
    return field >= 0 && field < 4 ? m_bars[field] : nullptr;
}

QPushButton* RecipientBars::button(int field) const
{
    return field >= 0 && field < 4 ? m_buttons[field] : nullptr;
}

// In mass-to-single mode the mass bar alone supplies the To list.
QStringList RecipientBars::to() const
{
    return m_bars[m_massToSingle ? MassField : ToField]->entries();
}

QStringList RecipientBars::cc() const
{
    // Cc and Bcc wait while the mode is on: nobody of a mass-to-single mail sees another recipient.
    return m_massToSingle ? QStringList() : m_bars[CcField]->entries();
}

QStringList RecipientBars::bcc() const
{
    return m_massToSingle ? QStringList() : m_bars[BccField]->entries();
}

void RecipientBars::commit()
{
    for (AddressBar* bar : m_bars)
        bar->commitEditing();
}

void RecipientBars::setSenderDomain(const QString& address)
{
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    for (AddressBar* bar : m_bars)
        bar->setDefaultDomain(address.mid(at));
}

// While mass-to-single is on, Bcc stays hidden whatever the caller asks.
void RecipientBars::showBcc(bool show)
{
    if (m_massToSingle)
        show = false;   // the one mass-to-single bar stands for every recipient
    m_buttons[BccField]->setVisible(show);
    m_bars[BccField]->setVisible(show);
    m_lines[BccField]->setVisible(show);
}

// The mass-to-single bar keeps no flag that counts: while a composer has no record, typing there alone
// is no change.
void RecipientBars::setModify(bool modified)
{
    for (int f : {ToField, CcField, BccField})
        m_bars[f]->setModify(modified);
}

bool RecipientBars::isModify() const
{
    for (int f : {ToField, CcField, BccField}) {
        if (m_bars[f]->getIsModify())
            return true;
    }
    return false;
}

// The bar that emitted the signal records whether it is empty. A sender that is none of the four
// bars changes nothing. In mass-to-single mode only the mass bar decides whether there are
// recipients.
void RecipientBars::slotCanSendEmail(bool hasText)
{
    for (int f = 0; f < 4; ++f) {
        if (sender() == m_bars[f]) {
            m_empty[f] = !hasText;
            m_hasRecipients = m_massToSingle ? !m_empty[MassField] : !(m_empty[ToField] && m_empty[CcField] && m_empty[BccField]);
            return;
        }
    }
}

// Recomputes from the entries through to, cc and bcc, so the result follows the current mode
// rather than the per-bar flags.
void RecipientBars::updateHasRecipients()
{
    m_hasRecipients = !to().isEmpty() || !cc().isEmpty() || !bcc().isEmpty();
}

// On leaving the mode, Bcc reappears only if its bar holds addresses. merge comes last so that it
// sees the new value of m_massToSingle and copies in the right direction.
void RecipientBars::setMassToSingle(bool on)
{
    m_massToSingle = on;
    for (int f : {ToField, CcField}) {
        m_buttons[f]->setVisible(!on);
        m_bars[f]->setVisible(!on);
        m_lines[f]->setVisible(!on);
    }
    showBcc(!on && m_bars[BccField]->count() > 0);
    for (QWidget* w : std::initializer_list<QWidget*>{m_buttons[MassField], m_bars[MassField], m_massSingleLabel, m_lines[MassField]})
        w->setVisible(on);
    merge();
}

// commit runs first so that half-typed text is counted. Entering the mode fills the mass bar from
// To, Cc and Bcc and stores that list in its "lastContantList" property; the Cc and Bcc bars
// themselves are not cleared. Leaving the mode rebuilds To from its own entries, the mass entries
// and that stored list, while keeping To's modified flag.
void RecipientBars::merge()
{
    commit();
    AddressBar* mass = m_bars[MassField];
    AddressBar* toBar = m_bars[ToField];
    if (m_massToSingle) {
        const QStringList merged =
            Composer::massToSingleList(toBar->entries(), m_bars[CcField]->entries(), m_bars[BccField]->entries());
        mass->clear();
        mass->appendAddresses(merged);
        mass->setProperty("lastContantList", merged);
    } else {
        const QStringList merged =
            Composer::toAfterMassToSingle(toBar->entries(), mass->entries(), mass->property("lastContantList").toStringList());
        const bool modified = toBar->getIsModify();
        toBar->clear();
        toBar->appendAddresses(merged);
        toBar->setModify(modified);
    }
    updateHasRecipients();
}

// m_contacts is reused, so it is cleared first. The contacts are appended to the To bar, and its
// existing entries stay.
void RecipientBars::addContacts(const QList<int>& contactIds)
{
    m_contacts.clear();
    for (int id : contactIds)
        m_contacts.addContact(id);
    if (!m_contacts.isEmpty())
        m_bars[ToField]->appendAddresses(m_contacts.entries());
}

// The selection replaces the target bar's content. An empty selection leaves the bar cleared and
// resized, and returns false. The result is true only when Bcc received a non-empty selection.
bool RecipientBars::applySelectedContacts(int field, const QList<QListWidgetItem*>& items)
{
    m_contacts.clear();
    AddressBar* target = bar(field);
    if (!target)
        return false;
    target->clear();
    if (items.isEmpty()) {
        target->setAdjustSize();
        return false;
    }
    IContactInfo* contacts = IContactInfo::instance();
    for (const QListWidgetItem* item : items) {
        const int id = item->data(WSelectContactDialog::IdRole).toInt();
        // The checks run in order: a contact of type 2 is added as a group, an item with a nonzero
        // members role adds its group's members, a named item adds a name and address, and
        // anything else adds its shown text.
        if (id >= 0 && contacts->getContactType(id) == 2)
            m_contacts.addGroup(id);
        else if (item->data(WSelectContactDialog::MembersRole).toInt() != 0)
            m_contacts.addGroupMembers(id);
        else if (item->data(WSelectContactDialog::HasNameRole).toBool())
            m_contacts.addEntry(item->data(WSelectContactDialog::NameRole).toString(),
                                item->data(WSelectContactDialog::AddressRole).toString());
        else
            m_contacts.addText(item->data(WSelectContactDialog::ShownRole).toString());
    }
    target->appendAddresses(m_contacts.entries());
    return field == BccField;
}
