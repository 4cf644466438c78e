#include "Dialog.h"

#include "KeyboardFocus.h"
#include "OpeningFocus.h"
#include "QssWidget.h"
#include "TitleBar.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
struct ButtonInfo {
    QMessageBox::StandardButton button;
    const char* name;
    const char* text;
};

// In the order the buttons stand in the bar.
const ButtonInfo kButtons[] = {
    {QMessageBox::Ok, "okBtn", QT_TRANSLATE_NOOP("Dialog", "OK")},
    {QMessageBox::Save, "saveBtn", QT_TRANSLATE_NOOP("Dialog", "Save")},
    {QMessageBox::SaveAll, "saveAllBtn", QT_TRANSLATE_NOOP("Dialog", "Save All")},
    {QMessageBox::Open, "openBtn", QT_TRANSLATE_NOOP("Dialog", "Open")},
    {QMessageBox::Yes, "yesBtn", QT_TRANSLATE_NOOP("Dialog", "Yes")},
    {QMessageBox::YesToAll, "yesToAllBtn", QT_TRANSLATE_NOOP("Dialog", "Yes to All")},
    {QMessageBox::Apply, "applyBtn", QT_TRANSLATE_NOOP("Dialog", "Apply")},
    {QMessageBox::Retry, "retryBtn", QT_TRANSLATE_NOOP("Dialog", "Retry")},
    {QMessageBox::Ignore, "ignoreBtn", QT_TRANSLATE_NOOP("Dialog", "Ignore")},
    {QMessageBox::Reset, "resetBtn", QT_TRANSLATE_NOOP("Dialog", "Reset")},
    {QMessageBox::RestoreDefaults, "restoreDefaultsBtn", QT_TRANSLATE_NOOP("Dialog", "Restore Defaults")},
    {QMessageBox::Help, "helpBtn", QT_TRANSLATE_NOOP("Dialog", "Help")},
    {QMessageBox::No, "noBtn", QT_TRANSLATE_NOOP("Dialog", "No")},
    {QMessageBox::NoToAll, "noToAllBtn", QT_TRANSLATE_NOOP("Dialog", "No to All")},
    {QMessageBox::Discard, "discardBtn", QT_TRANSLATE_NOOP("Dialog", "Discard")},
    {QMessageBox::Abort, "abortBtn", QT_TRANSLATE_NOOP("Dialog", "Abort")},
    {QMessageBox::Cancel, "cancelBtn", QT_TRANSLATE_NOOP("Dialog", "Cancel")},
    {QMessageBox::Close, "closeBtn", QT_TRANSLATE_NOOP("Dialog", "Close")},
};
} // namespace

Dialog::Dialog(const QString& title, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
               QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(title);
    setObjectName(QStringLiteral("Dialog"));
    KeyboardFocus::watch();

    m_titleBar = new TitleBar(this, TitleBarLeftTitle | TitleBarClose | TitleBarMove, 0);
    m_titleBar->setObjectName(QStringLiteral("m_titleBar"));
    m_titleBar->setLeftTitle(title);

    m_middleWidget = new QssWidget(this);
    m_middleWidget->setObjectName(QStringLiteral("m_middleWidget"));
    m_middleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_bottomWidget = new QssWidget(this);
    m_bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    m_bottomLayout = new QHBoxLayout(m_bottomWidget);
    m_bottomLayout->setObjectName(QStringLiteral("m_bottomLayout"));
    m_bottomLayout->setContentsMargins(16, 8, 16, 8);
    m_bottomLayout->setSpacing(8);
    m_bottomLabel = new QLabel(m_bottomWidget);
    m_bottomLabel->setObjectName(QStringLiteral("m_bottomLabel"));
    m_bottomLayout->addWidget(m_bottomLabel);
    m_bottomLayout->addStretch(1);

    for (const ButtonInfo& info : kButtons) {
        if (!(buttons & info.button))
            continue;
        auto* b = new QPushButton(tr(info.text), m_bottomWidget);
        b->setObjectName(QString::fromLatin1(info.name));
        b->setProperty("standardButton", int(info.button));
        b->setAutoDefault(false);
        b->setDefault(info.button == defaultButton);
        connect(b, SIGNAL(clicked()), this, SLOT(slotButtonClicked()));
        m_bottomLayout->addWidget(b);
        m_buttons.insert(int(info.button), b);
    }
    if (m_buttons.isEmpty()) {
        m_bottomWidget->hide();
        m_bottomHiddenForNoButtons = true;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_middleWidget, 1);
    layout->addWidget(m_bottomWidget);
}

QWidget* Dialog::middleWidget() const { return m_middleWidget; }
QWidget* Dialog::bottomWidget() const { return m_bottomWidget; }

QPushButton* Dialog::button(QMessageBox::StandardButton which) const
{
    return m_buttons.value(int(which), nullptr);
}

void Dialog::setBtnText(QMessageBox::StandardButton which, const QString& text)
{
    if (QPushButton* b = button(which))
        b->setText(text);
}

void Dialog::setBtmLabText(const QString& text)
{
    m_bottomLabel->setText(text);
    // A bar hidden only for want of buttons comes back to show the text.
    if (m_bottomHiddenForNoButtons && !text.isEmpty()) {
        m_bottomHiddenForNoButtons = false;
        m_bottomWidget->show();
    }
    // A dialog with a minimum width of its own does not grow with its layout: make room for the whole
    // text beside the buttons, as far as the dialog's maximum and the screen allow.
    layout()->activate();   // a minimum the layout sets itself already counts the text
    const QMargins margins = layout()->contentsMargins();
    int need = m_bottomWidget->minimumSizeHint().width() + margins.left() + margins.right();
    if (const QScreen* screen = this->screen())
        need = qMin(need, screen->availableGeometry().width());
    need = qMin(need, maximumWidth());
    if (need > minimumWidth())
        setMinimumWidth(need);
    if (need > width())
        resize(need, height());
}

int Dialog::closeResult() const
{
    return m_buttons.contains(int(QMessageBox::Cancel)) ? int(QMessageBox::Cancel) : int(QDialog::Rejected);
}

QString Dialog::buttonObjectName(QMessageBox::StandardButton which)
{
    for (const ButtonInfo& info : kButtons)
        if (info.button == which)
            return QString::fromLatin1(info.name);
    return QString();
}

QPushButton* Dialog::defaultButton() const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isDefault())
            return b;
    return nullptr;
}

bool Dialog::allowClose()
{
    return true;
}

bool Dialog::allowCloseByEscape()
{
    return allowClose();
}

void Dialog::slotButtonClicked()
{
    auto* b = qobject_cast<QPushButton*>(sender());
    if (b)
        done(b->property("standardButton").toInt());
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_closable && allowCloseByEscape())
            close();
        event->accept();
        return;
    }
    const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
                       || (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    if (enter) {
        // While the dialog works, the buttons that stay (Cancel) are not what an Enter typed ahead meant.
        if (m_working) {
            event->accept();
            return;
        }
        // No button is auto-default (see showEvent), so a focused button lets Enter through to here,
        // where Qt would press the default one: with the focus moved to Cancel, Enter would say Ok.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && focused->window() == this && KeyboardFocus::shown(focused) && focused->isVisible()) {
            if (focused->isEnabled())
                focused->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    // The default button presses itself on Enter while it has the focus, before the dialog sees the key.
    if (m_working && event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Dialog::setWorking(bool working)
{
    m_working = working;
}

void Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // A push button of a dialog presses on Enter while it has the focus (Qt's auto-default), and Qt
    // makes the first one the default where the dialog named none: a colour button clicked once, or
    // a button Qt picked, would take Enter away from the dialog's own default. Buttons added by the
    // subclasses are covered too, as they all exist once the dialog shows.
    // Enter then presses a button only where the person moved the focus to it (keyPressEvent).
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->installEventFilter(this);   // once: a filter installed again only moves to the front
    }
    OpeningFocus::apply(this, defaultButton());
}

void Dialog::closeEvent(QCloseEvent* event)
{
    if (!m_closable || !allowClose()) {
        event->ignore();
        return;
    }
    if (isVisible())
        done(closeResult());
    event->accept();
}

void Dialog::paintEvent(QPaintEvent*)
{
    // Frameless: the style sheet's background and border are the dialog's only frame.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(QColor(0x2e, 0x94, 0xd1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
