#include "Messagebox.h"
#include "GantryResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QtAlgorithms>
#include <QTimer>

namespace {
QString iconPath(QMessageBox::Icon kind)
{
    switch (kind) {
    case QMessageBox::Information: return QStringLiteral(":/image/icon_information.png");
    case QMessageBox::Warning: return QStringLiteral(":/image/icon_warning.png");
    case QMessageBox::Critical: return QStringLiteral(":/image/icon_error.png");
    case QMessageBox::Question: return QStringLiteral(":/image/icon_question.png");
    default: return QString();
    }
}
} // namespace

QMessageBox::StandardButton Messagebox::soleDefault(QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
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
    m_textLabel->setMinimumWidth(260);
    m_textLabel->setMaximumWidth(440);

    auto* layout = new QHBoxLayout(middleWidget());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    layout->addWidget(m_textLabel, 1);
    setMinimumWidth(340);
}

void Messagebox::setText(const QString& text) { m_textLabel->setText(text); }
QString Messagebox::text() const { return m_textLabel->text(); }

void Messagebox::closeAfter(int msec)
{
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
    QPointer<Messagebox> box = new Messagebox(kind, title, text, buttons, defaultButton, parent);
    const int result = box->exec();
    delete box.data();
    return QMessageBox::StandardButton(result);
}

QMessageBox::StandardButton Messagebox::question(const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, QWidget* parent)
{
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
