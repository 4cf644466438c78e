/*
 * Builds a message box on the Dialog base: an icon chosen by kind from the program's resources,
 * and a plain-text label in a scroll area that fitText() sizes to the screen. The static helpers
 * all go through run(), which executes a modal box and takes exec()'s result as the button
 * pressed. soleDefault chooses Enter's button before the Dialog is built, and a box asked to
 * closeAfter() starts its timer when it is shown.
 */
#include "Messagebox.h"
#include "GantryResources.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtAlgorithms>
#include <QTimer>

namespace {
// The label's width stays between these two, so a short text makes no thin box and a long one
// wraps.
constexpr int kTextMinWidth = 260;
constexpr int kTextMaxWidth = 440;
// Beside its text a box takes about this much of the screen's height (title bar, margins, buttons).
constexpr int kBoxChrome = 200;
// The least height the text gets on a very small screen, where the available height minus
// kBoxChrome would be less.
constexpr int kTextMinRoom = 120;

QString iconPath(QMessageBox::Icon kind)
{
    switch (kind) {
    case QMessageBox::Information: return QStringLiteral(":/image/icon_information.png");
    case QMessageBox::Warning: return QStringLiteral(":/image/icon_warning.png");
    case QMessageBox::Critical: return QStringLiteral(":/image/icon_error.png");
    case QMessageBox::Question: return QStringLiteral(":/image/icon_question.png");
    // A kind with no icon, such as NoIcon, gives an empty path, and the icon label is then hidden.
    default: return QString();
    }
}
} // namespace

QMessageBox::StandardButton Messagebox::soleDefault(QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // Each standard button is one bit, so a single set bit names the only button. Ok alone returns
    // Ok, while Ok|Cancel returns NoButton.
    const quint32 bits = quint32(int(buttons));
    if (qPopulationCount(bits) == 1)
        return QMessageBox::StandardButton(bits);
    return QMessageBox::NoButton;
}

Messagebox::Messagebox(QMessageBox::Icon kind, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, QWidget* parent)
    : Dialog(title, buttons, soleDefault(buttons, defaultButton), parent)
    , m_kind(kind)
{
    // Called before the icon's pixmap is read from its resource path.
    InitGantryResources();
    setObjectName(QStringLiteral("Messagebox"));
    m_iconLabel = new QLabel(middleWidget());
    m_iconLabel->setObjectName(QStringLiteral("m_iconLabel"));
    m_iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    const QString icon = iconPath(kind);
    if (icon.isEmpty())
        m_iconLabel->hide();
    else
        m_iconLabel->setPixmap(QPixmap(icon));
    m_textLabel = new QLabel(text, middleWidget());
    m_textLabel->setObjectName(QStringLiteral("m_textLabel"));
    m_textLabel->setWordWrap(true);
    // Box texts carry server answers, file and folder names: shown as text, never as markup.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textLabel->setMinimumWidth(kTextMinWidth);
    m_textLabel->setMaximumWidth(kTextMaxWidth);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // No horizontal scrolling and a resizable widget: the label takes the area's width and wraps
    // there.
    m_textArea = new QScrollArea(middleWidget());
    m_textArea->setObjectName(QStringLiteral("m_textArea"));
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setWidgetResizable(true);
    m_textArea->setWidget(m_textLabel);
    // The text stands on the box's own background, as it did before it could scroll: neither the area,
    // its viewport nor the label (setWidget turns its fill on) paints a panel of its own.
    m_textArea->setAutoFillBackground(false);
    m_textArea->viewport()->setAutoFillBackground(false);
    m_textLabel->setAutoFillBackground(false);

    auto* layout = new QHBoxLayout(middleWidget());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    layout->addWidget(m_textArea, 1);
    setMinimumWidth(340);
    // Sized once here, where the parent is known; setText sizes the box again for the new text.
    fitText();
}

void Messagebox::fitText()
{
    // The screen of the window the box belongs to, else the primary screen.
    const QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    // A label whose hint is 600 wide is laid out at 440, and its height is taken for that width.
    const int width = qBound(kTextMinWidth, m_textLabel->sizeHint().width(), kTextMaxWidth);
    const int height = m_textLabel->heightForWidth(width);
    // What the box needs beside its text (title bar, margins, the button row) and a little air.
    const int room = screen ? qMax(kTextMinRoom, screen->availableGeometry().height() - kBoxChrome) : height;
    const bool scrolls = height > room;
    m_textArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A scrolling area is widened by the scroll bar's width, so the label keeps its full text
    // width.
    m_textArea->setFixedSize(width + (scrolls ? m_textArea->verticalScrollBar()->sizeHint().width() : 0),
                             qMin(height, room));
}

void Messagebox::setText(const QString& text)
{
    m_textLabel->setText(text);
    fitText();
}
QString Messagebox::text() const { return m_textLabel->text(); }

void Messagebox::closeAfter(int msec)
{
    // Only recorded here; showEvent starts the timer, so the time counts from when the box is
    // shown.
    m_autoCloseMs = msec;
}

void Messagebox::showEvent(QShowEvent* event)
{
    Dialog::showEvent(event);
    if (m_autoCloseMs > 0) {
        const int msec = m_autoCloseMs;
        m_autoCloseMs = 0; // one timer per request, however often the box is shown
        // A precise timer: a coarse one may fire up to 5% early.
        QTimer::singleShot(msec, Qt::PreciseTimer, this, &QWidget::close);
    }
}

QMessageBox::StandardButton Messagebox::run(QMessageBox::Icon kind, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    // The QPointer is null if the box was destroyed during exec(), and then the delete does
    // nothing.
    QPointer<Messagebox> box = new Messagebox(kind, title, text, buttons, defaultButton, parent);
    const int result = box->exec();
    delete box.data();
    // The int that exec() returns is taken as the button pressed.
    return QMessageBox::StandardButton(result);
}

QMessageBox::StandardButton Messagebox::question(const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    // The four kinds differ only in icon and default buttons: question offers Ok and Cancel, so
    // Enter presses nothing unless a default is named.
    return run(QMessageBox::Question, title, text, buttons, defaultButton, parent);
}

QMessageBox::StandardButton Messagebox::warning(const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    return run(QMessageBox::Warning, title, text, buttons, defaultButton, parent);
}

QMessageBox::StandardButton Messagebox::critical(const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    return run(QMessageBox::Critical, title, text, buttons, defaultButton, parent);
}

QMessageBox::StandardButton Messagebox::information(const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    return run(QMessageBox::Information, title, text, buttons, defaultButton, parent);
}
