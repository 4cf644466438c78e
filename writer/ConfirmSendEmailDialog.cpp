/*
 * Builds one of two confirmation dialogs on the shared Dialog frame, chosen by `form`, with Ok and
 * Cancel and Ok as default. Form 0 holds a message and a "Not prompted again" box that the caller
 * reads through isNoPromptChecked. Form 1 holds a list that the caller fills through addContacts,
 * and its Ok reads "proceed to send". Any other form value leaves the middle area empty and the
 * height unset.
 */
#include "ConfirmSendEmailDialog.h"

#include "WriterResources.h"
#include "gantry/UiHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

ConfirmSendEmailDialog::ConfirmSendEmailDialog(int form, QWidget* parent)
    : Dialog(tr("tips"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_form(form)
{
    InitWriterResources();
    setObjectName(QStringLiteral("ConfirmSendEmailDialog"));
    // This sets the sheet outright, so any style set earlier on this widget is replaced rather
    // than extended.
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/confirmSendEmailDialog.qss")));
    if (form == 0) {
        m_confrimTextLabel = new QLabel(tr("You enter Ctrl+Enter key,are you sure to send this email immediately? "));
        m_confrimTextLabel->setObjectName(QStringLiteral("m_confrimTextLabel"));
        m_isNoPromptCheckBox = new QCheckBox(tr("Not prompted again"));
        m_isNoPromptCheckBox->setObjectName(QStringLiteral("m_isNoPromptCheckBox"));
        auto* layout = new QVBoxLayout(middleWidget());
        layout->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_confrimTextLabel);
        layout->addWidget(m_isNoPromptCheckBox);
        setFixedHeight(160);
    } else if (form == 1) {
        // Word wrap is on because this sentence is longer than the dialog's fixed width.
        auto* first = new QLabel(
            tr("The following the recipient may be in the office area, will not receive the email, whether to continue to send?"));
        first->setWordWrap(true);
        m_contantsListWidget = new QListWidget;
        m_contantsListWidget->setObjectName(QStringLiteral("m_contantsListWidget"));
        auto* suggest = new QLabel(tr("You are advised to office in the area to try to use network mailbox"));
        suggest->setObjectName(QStringLiteral("suggestLabel"));
        auto* layout = new QVBoxLayout(middleWidget());
        layout->setContentsMargins(20, 16, 20, 0);
        layout->setSpacing(0);
        layout->setAlignment(Qt::AlignCenter);
        layout->addWidget(first);
        layout->addSpacing(6);
        layout->addWidget(m_contantsListWidget);
        layout->addSpacing(10);
        layout->addWidget(suggest);
        layout->addStretch();
        setBtnText(QMessageBox::Ok, tr("proceed to send"));
        setFixedHeight(226);
    }
}

// The box exists only in form 0, so every other form answers false.
bool ConfirmSendEmailDialog::isNoPromptChecked() const
{
    return m_isNoPromptCheckBox && m_isNoPromptCheckBox->isChecked();
}

// In any form but 1 there is no list, and the entries are dropped without effect.
void ConfirmSendEmailDialog::addContacts(const QStringList& entries)
{
    if (m_contantsListWidget)
        m_contantsListWidget->addItems(entries);
}
