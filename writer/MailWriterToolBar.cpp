/*
 * Builds the composer's tool bar: a row of push buttons split by gaps and two separators and
 * styled by a style sheet, and turns their clicks into signals for the composer. The checkable
 * buttons (Addresser, Bcc, mass-to-single, read receipt) send their checked state with the signal.
 * The mass-to-single button also disables Bcc while it is on. The slots at the end set button
 * states from outside: Bcc and read receipt without a signal, and mass-to-single by emitting the
 * button's clicked signal, so the click handler runs.
 */
#include "MailWriterToolBar.h"

#include "WriterResources.h"

#include <QHBoxLayout>
#include <QPushButton>

MailWriterToolBar::MailWriterToolBar(QWidget* parent)
    : QssWidget(parent)
{
    InitWriterResources();
    setObjectName(QStringLiteral("MailWriterToolBar"));
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    loadStyleSheet(QStringLiteral(":/rs/mailWriterToolbar.qss"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The gaps give way before any label does: a narrow window keeps every label whole.
    auto gap = [layout] { layout->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Preferred, QSizePolicy::Minimum)); };
    gap();
    m_saveToolbarBtn = addButton("m_saveToolbarBtn", tr("Save As Draft"), false);
    gap();
    m_enclosureToolbarBtn = addButton("m_enclosureToolbarBtn", tr("Add Attachment"), false);
    gap();
    auto* separator = new QssWidget;
    separator->setObjectName(QStringLiteral("Separator"));
    layout->addWidget(separator);
    gap();
    m_addressorToolbarBtn = addButton("m_addressorToolbarBtn", tr("Addresser"), true);
    gap();
    m_addBCCToolbarBtn = addButton("m_addBCCToolbarBtn", tr("AddBCC"), true);
    gap();
    m_contactsToolbarBtn = addButton("m_contactsToolbarBtn", tr("Contacts"), false);
    gap();
    auto* second = new QssWidget;
    second->setObjectName(QStringLiteral("Separator"));
    layout->addWidget(second);
    gap();
    m_massToolbarBtn = addButton("m_massToolbarBtn", tr("Mass to single"), true);
    gap();
    m_readRecToolbarBtn = addButton("m_readRecToolbarBtn", tr("Read receipt"), true);
    layout->addStretch();
    // Each button keeps its whole label in the style sheet's font, with the sheet's padding, and is at
    // least 50 pixels wide (set here: a minimum width in the sheet would be set again at each polish).
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Polishing first applies the style sheet's font, so the measured width matches the drawn
        // label. Without it the default font would be measured. Example: a label 40 pixels wide
        // gives 46, raised to 50; one 80 pixels wide gives 86.
        b->ensurePolished();
        b->setMinimumWidth(qMax(50, b->fontMetrics().horizontalAdvance(b->text()) + 6));
    }

    connect(m_saveToolbarBtn, &QPushButton::clicked, this, &MailWriterToolBar::slotSaveToolbarBtnClicked);
    connect(m_enclosureToolbarBtn, &QPushButton::clicked, this, &MailWriterToolBar::slotEnclosureToolbarBtnClicked);
    connect(m_addressorToolbarBtn, &QPushButton::clicked, this, &MailWriterToolBar::slotAddressorToolbarBtnClicked);
    connect(m_addBCCToolbarBtn, &QPushButton::clicked, this, [this](bool checked) {
        if (checked)
            m_addBCCToolbarBtn->setChecked(true);
        // The composer gets the state the button holds after the click.
        emit sigAddBCCToolbarBtnClicked(m_addBCCToolbarBtn->isChecked());
    });
    connect(m_contactsToolbarBtn, &QPushButton::clicked, this, &MailWriterToolBar::slotContactsToolbarBtnClicked);
    connect(m_massToolbarBtn, &QPushButton::clicked, this, [this](bool checked) {
        if (checked)
            m_massToolbarBtn->setChecked(true);
        // One bar holds every recipient in this mode: there is no Bcc to show.
        m_addBCCToolbarBtn->setEnabled(!m_massToolbarBtn->isChecked());
        emit sigMassToolbarBtnClicked(m_massToolbarBtn->isChecked());
    });
    connect(m_readRecToolbarBtn, &QPushButton::clicked, this, [this](bool checked) {
        // The button's check follows the clicked value before it is reported.
        m_readRecToolbarBtn->setChecked(checked);
        emit sigReadRecToolbarBtnClicked(m_readRecToolbarBtn->isChecked());
    });
}

MailWriterToolBar::~MailWriterToolBar() = default;

// Buttons join the bar's layout in call order, so the order of calls in the constructor is the
// order on screen. With NoFocus, a click does not take the keyboard focus away from the field
// being edited.
QPushButton* MailWriterToolBar::addButton(const char* name, const QString& text, bool checkable)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    return button;
}

// Looks a button up by the object name given in addButton; returns null for a name no button has.
QPushButton* MailWriterToolBar::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void MailWriterToolBar::slotSetBCCBtnState(bool isChecked)
{
    // setChecked does not emit clicked, so the composer is not told again of a state it set
    // itself.
    m_addBCCToolbarBtn->setChecked(isChecked);
}

void MailWriterToolBar::slotSaveToolbarBtnClicked()
{
    emit sigSaveToolbarBtnClicked();
}

void MailWriterToolBar::slotEnclosureToolbarBtnClicked()
{
    emit sigEnclosureToolbarBtnClicked();
}

void MailWriterToolBar::slotAddressorToolbarBtnClicked()
{
    emit sigAddressorToolbarBtnClicked();
}

void MailWriterToolBar::slotContactsToolbarBtnClicked()
{
    emit sigContactsToolbarBtnClicked();
}

void MailWriterToolBar::slotSetMassToSingleState(bool on)
{
    // Emitting clicked runs the button's click handler. With true it checks the button, disables
    // Bcc and re-emits sigMassToolbarBtnClicked, just as a person's click would.
    emit m_massToolbarBtn->clicked(on);
}

void MailWriterToolBar::slotSetReadReceiptState(bool on)
{
    // Only the check changes; no signal goes back to the composer.
    m_readRecToolbarBtn->setChecked(on);
}
