/*
 * Builds the dialog that asks how many of a folder's older mails to collect and lets the caller
 * read the answer. The constructor fills the message with the folder's shown name and the count,
 * fills the count combo from countEntries, and puts the display name AccountMgr gives for the
 * folder's first-level folder in the bottom label. The caller runs the dialog and then reads
 * collectChoice, and collectCount only for a choice that needs a number.
 */
#include "NumberSelectionDialog.h"
#include "folders/FolderNames.h"

#include "folders/MailFolderModel.h"
#include "gantry/ComboBox.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

NumberSelectionDialog::NumberSelectionDialog(int folderId, int count, QWidget* parent)
    : Dialog(tr("Collect Mail"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_messageLabel(new QLabel(tr("In %1,there are %2 mails not received.", nullptr, count)
                                    .arg(FolderNames::shown(folderId))
                                    .arg(count)))
    , m_allButton(new QRadioButton(tr("Collect All")))
    , m_noneButton(new QRadioButton(tr("Do noe Collect")))
    , m_recentButton(new QRadioButton(tr("Collect Recently")))
    , m_countCombo(new ComboBox)
{
    setObjectName(QStringLiteral("NumberSelectionDialog"));
    m_messageLabel->setObjectName(QStringLiteral("m_messageLabel"));
    m_messageLabel->setWordWrap(true);
    m_allButton->setObjectName(QStringLiteral("m_allButton"));
    m_noneButton->setObjectName(QStringLiteral("m_noneButton"));
    m_recentButton->setObjectName(QStringLiteral("m_recentButton"));
    m_countCombo->setObjectName(QStringLiteral("m_countCombo"));
    // With an empty list, for a count of 0, the combo stays empty and collectCount returns 0.
    m_countCombo->addItems(countEntries(count));
    m_countCombo->setFixedWidth(70);
    setBtmLabText(AccountMgr::Instance()->displayName(MailFolderModel::firstLevelMailFolder(folderId)));

    setFixedSize(424, 274);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setSpacing(20);
    layout->setContentsMargins(20, 16, 10, 16);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_allButton);
    layout->addWidget(m_noneButton);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_recentButton);
    row->addWidget(m_countCombo, 0, Qt::AlignCenter);
    row->addWidget(new QLabel(tr("mails")));
    row->addStretch();
    row->addSpacing(40);
    layout->addLayout(row);
    // The three buttons share one parent, so they exclude each other.
    m_recentButton->setChecked(true);
}

NumberSelectionDialog::~NumberSelectionDialog() = default;

int NumberSelectionDialog::collectChoice() const
{
    if (m_allButton->isChecked())
        return CollectAll;
    if (m_noneButton->isChecked())
        return CollectNone;
    // Also the answer when neither of the other two buttons is checked.
    return CollectRecent;
}

int NumberSelectionDialog::collectCount() const
{
    // Only "all" gives -1; under "none" the combo's number is still returned, so the choice
    // decides whether it counts.
    if (m_allButton->isChecked())
        return -1;
    return m_countCombo->currentText().toInt();
}

QStringList NumberSelectionDialog::countEntries(int count)
{
    QStringList entries;
    // For 250 this gives 100 and 200 and stops at 300; for 900 it stops after 600.
    for (int n = 100; n <= count && n <= 600; n += 100)
        entries << QString::number(n);
    // Adds 250 after 200, or 900 after 600; 300 adds nothing more; 50 yields only "50".
    if (count > 0 && count % 100 != 0)
        entries << QString::number(count);
    return entries;
}
