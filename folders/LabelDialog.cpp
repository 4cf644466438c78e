/*
 * A dialog that creates a label or edits one's name and colour. Both constructors call build,
 * which lays out the name edit and colour button, loads the style sheet and routes the OK button
 * and the palette's pick to this dialog; the edit paths then fill in the name and colour,
 * overriding build's default. The palette is one object reached through
 * CustomLabelColor::instance(), so slotSelectColor only moves and shows it, and applyPickedColor
 * reads its colour back. slotSaveLabel asks the IMailLabel singleton to create or modify the label
 * and closes only when the engine takes it.
 */
#include "LabelDialog.h"

#include "FoldersResources.h"
#include "CustomLabelColor.h"
#include "gantry/CustomButton.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Any mode other than NewLabel edits, and the title follows the mode.
LabelDialog::LabelDialog(int mode, const QString& name, const QString& color, QWidget* parent)
    : Dialog(mode == NewLabel ? tr("new Label") : tr("edit Label"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
             parent)
    , m_mode(mode)
{
    build();
    // With several labels of the name the last match wins; with none, m_label stays invalid and
    // saving shows the "existed" message.
    if (m_mode != NewLabel) {
        m_nameLineEdit->setText(name);
        // Without a label object the label of that name is the one edited.
        for (const MailLabel& l : Singleton<IMailLabel>::instance()->allEditableMailLabels())
            if (l.name == name)
                m_label = l;
        // An invalid colour string keeps the default colour build set.
        if (QColor(color).isValid()) {
            m_colorBtn->setColor(QColor(color));
            m_color = color;
        }
    }
    m_nameLineEdit->setFocus();
}

LabelDialog::LabelDialog(const MailLabel& label, QWidget* parent)
    : Dialog(tr("edit Label"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_mode(EditLabel)
    , m_label(label)
{
    build();
    m_nameLineEdit->setText(label.name);
    m_colorBtn->setColor(QColor(label.color));
    m_color = label.color;
    m_nameLineEdit->setFocus();
}

LabelDialog::~LabelDialog()
{
    // Drops every receiver of sigSelectColor, this dialog's included.
    disconnect(CustomLabelColor::instance(), &CustomLabelColor::sigSelectColor, nullptr, nullptr);
}

void LabelDialog::build()
{
    m_nameLabel = new QLabel(tr("sign name:"));
    m_nameLabel->setObjectName(QStringLiteral("m_nameLabel"));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLineEdit = new QLineEdit;
    m_nameLineEdit->setObjectName(QStringLiteral("m_nameLineEdit"));
    m_nameLineEdit->setMaxLength(kMaxNameLength);
    m_colorBtn = new CustomButton;
    m_colorBtn->setObjectName(QStringLiteral("m_colorBtn"));
    m_colorBtn->setRect(QRect(10, 3, 16, 16));
    // A click on the colour leaves the focus in the name, where the person goes on typing after the
    // pick; Tab still reaches the button.
    m_colorBtn->setFocusPolicy(Qt::TabFocus);
    // The default colour for a new label; the edit paths overwrite it after build returns.
    m_color = CustomLabelColor::defaultColor();
    m_colorBtn->setColor(QColor(m_color));

    // Registers the resources before the QFile opens a resource path.
    InitFoldersResources();
    QFile sheet(QStringLiteral(":/rs/labelDialog.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    setFixedSize(420, 200);
    auto* line = new QHBoxLayout(middleWidget());
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addSpacing(20);
    line->addWidget(m_nameLabel);
    line->addSpacing(2);
    line->addWidget(m_nameLineEdit);
    line->addWidget(m_colorBtn);
    line->addStretch();

    connect(m_colorBtn, &QPushButton::clicked, this, &LabelDialog::slotSelectColor);
    // Each pick on the palette reaches applyPickedColor, which reads the palette's current colour.
    connect(CustomLabelColor::instance(), &CustomLabelColor::sigSelectColor, this, &LabelDialog::applyPickedColor);
    // OK saves and closes only when the engine took the label.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("okBtn"))) {
        // Removes the base dialog's handling of OK, found by object name, so OK saves first;
        // without a child named okBtn, OK keeps the base behaviour.
        disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        connect(ok, &QPushButton::clicked, this, &LabelDialog::slotSaveLabel);
    }
}

void LabelDialog::slotSelectColor()
{
    CustomLabelColor* palette = CustomLabelColor::instance();
    // Places the palette just below the button, left edges aligned.
    palette->move(m_colorBtn->mapToGlobal(QPoint(0, m_colorBtn->height())));
    // Not activated: a pop-up takes the keys while it shows without it, and asking the window manager
    // for the activation only raced with its own handling of the click (the palette went at once).
    palette->showNormal();
    palette->focusColor(QColor(m_color));
}

void LabelDialog::applyPickedColor()
{
    const QColor picked = CustomLabelColor::instance()->color();
    // An invalid colour leaves both the button and m_color unchanged.
    if (!picked.isValid())
        return;
    m_colorBtn->setColor(picked);
    // QColor::name stores the colour as "#rrggbb", the form passed to the engine.
    m_color = picked.name();
}

void LabelDialog::slotSaveLabel()
{
    const QString text = m_nameLineEdit->text();
    // Names of only spaces are refused, but the untrimmed text is what is saved.
    if (text.trimmed().isEmpty()) {
        showMessage(tr("please input the label name"));
        return;
    }
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    if (m_mode == EditLabel) {
        // A missing label and a change the engine refuses show the same message.
        if (!m_label.isValid() || !labels->modifyMailLabels(m_label, m_color, text)) {
            showMessage(tr("the label had existed"));
            return;
        }
    } else {
        const MailLabel created = labels->newMailLabels(m_color, text);
        if (!created.isValid()) {
            showMessage(tr("the label had existed"));
            return;
        }
        m_created = created;
        // The new label goes onto the mails whose ids m_mailIDs holds.
        labels->attach(m_mailIDs, created);
    }
    accept();
    close();
}

void LabelDialog::showMessage(const QString& text)
{
    // Without a child named m_bottomLabel, the message is not shown.
    if (auto* bottom = findChild<QLabel*>(QStringLiteral("m_bottomLabel"))) {
        bottom->setText(text);
        bottom->setStyleSheet(QStringLiteral("color:red;"));
    }
}
