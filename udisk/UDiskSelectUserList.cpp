/*
 * Account page of the portable install: the view lists the accounts through its model, and the
 * combo picks the date range. The buttons end the dialog with a code the caller reads: Save for
 * the last step, Ok for the next, and Cancel when closing is confirmed. The model's sigInstallAble
 * keeps the Next button and the tip in step with the checked accounts. After Ok, selectedAccounts
 * and loginAccountName read the choice from the model's rows.
 */
#include "UDiskSelectUserList.h"

#include "UDiskAccountListModel.h"
#include "UDiskTypes.h"
#include "UDiskUserSelectView.h"
#include "UdiskToolBar.h"

#include "gantry/ComboBox.h"
#include "gantry/Messagebox.h"
#include "gantry/TitleBar.h"

#include <QVariant>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

UDiskSelectUserList::UDiskSelectUserList(bool firstRun, QWidget* parent)
    : Dialog(tr("Rozavudido"), QMessageBox::Cancel, QMessageBox::Cancel, parent)
{
    setObjectName(QStringLiteral("UDiskSelectUserList"));
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("m_pBackLabel"));
    content->addWidget(banner);
    auto* block = new QVBoxLayout;
    block->setContentsMargins(12, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 5, 0, 0);
    auto* tips = new QLabel(tr("mail account:"), this);
    tips->setObjectName(QStringLiteral("m_pTipsLab"));
    m_pTipLab = new QLabel(tr("disable to install"), this);
    m_pTipLab->setObjectName(QStringLiteral("m_pTipLab"));
    row->addWidget(tips);
    row->addSpacing(8);
    row->addWidget(m_pTipLab);
    row->addStretch();
    block->addLayout(row);
    m_pListView = new UDiskUserSelectView(firstRun, this);
    m_pListView->setObjectName(QStringLiteral("m_pListView"));
    m_pListView->setFrameShape(QFrame::NoFrame);
    block->addWidget(m_pListView);
    content->addLayout(block);
    content->addStretch();
    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("m_pLineLab"));
    content->addWidget(line);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 5, 20, 5);
    auto* dateLab = new QLabel(tr("date range"), this);
    dateLab->setObjectName(QStringLiteral("m_pDateLab"));
    m_pBox = new ComboBox(this);
    m_pBox->setObjectName(QStringLiteral("m_pBox"));
    m_pBox->setView(new QListView(m_pBox));
    m_pBox->addItems({tr("near one day"), tr("near seven day"), tr("near thirting day")});
    m_lastBtn = new QPushButton(tr("last step"), this);
    m_nextBtn = new QPushButton(tr("next step"), this);
    for (QPushButton* b : {m_lastBtn, m_nextBtn}) {
        b->setProperty("common", true);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    bottom->addWidget(dateLab);
    bottom->addSpacing(6);
    bottom->addWidget(m_pBox);
    bottom->addStretch();
    bottom->addWidget(m_lastBtn);
    bottom->addSpacing(10);
    bottom->addWidget(m_nextBtn);
    content->addLayout(bottom);

    m_pTitleBar = UdiskToolBar::replaceBarsOf(this);

    UDiskAccountListModel* model = m_pListView->accountModel();
    connect(m_lastBtn, &QPushButton::clicked, this, &UDiskSelectUserList::slotLastStep);
    connect(m_nextBtn, &QPushButton::clicked, this, &UDiskSelectUserList::slotInstall);
    connect(model, &UDiskAccountListModel::sigInstallAble, this, &UDiskSelectUserList::slotInstallAble);
    // The model receives the combo's index, the same index daysOfRange turns into days.
    connect(m_pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
            &UDiskAccountListModel::slotDateRangeChanged);
    // A nonzero result from the model hides the tip. Zero keeps its "disable to install" text
    // showing and disables Next until sigInstallAble enables it.
    if (model->updateInstallable() != 0)
        m_pTipLab->hide();
    else
        m_nextBtn->setEnabled(false);
    UDisk::restyle(this, QStringLiteral(":/rs/udiskselectuserlist.qss"));
}

UDiskSelectUserList::~UDiskSelectUserList() = default;

int UDiskSelectUserList::dateRangeDays() const
{
    // The model's daysOfRange turns the combo's position into days.
    return UDiskAccountListModel::daysOfRange(m_pBox->currentIndex());
}

QString UDiskSelectUserList::loginAccountName() const
{
    // Gives the first checked row's name, or an empty string when none is checked.
    for (const UDiskAccountRow& row : m_pListView->accountModel()->rows())
        if (row.checked)
            return row.name;
    return QString();
}

// Appends to the given vectors without clearing them: one export and one id per checked row, in
// model order. loginAccountId takes the id of the last row marked as login, and keeps the value
// passed in when no row is.
void UDiskSelectUserList::selectedAccounts(int& loginAccountId, std::vector<UMIAL_EXPORT>& exports,
                                           std::vector<int>& accountIds, bool download) const
{
    for (const UDiskAccountRow& row : m_pListView->accountModel()->rows()) {
        if (row.login)
            loginAccountId = row.accountId;
        if (!row.checked)
            continue;
        // Example: with the page's range at 7 days, a checked row with 30 days exports 7; a range
        // of 0 or less falls back to the row's 30.
        UMIAL_EXPORT e;
        e.accountId = row.accountId;
        e.mailCount = row.mailCount;
        e.download = download;
        // The range the page shows, also when its count has not arrived yet.
        e.days = dateRangeDays() > 0 ? dateRangeDays() : row.days;
        exports.push_back(e);
        accountIds.push_back(row.accountId);
    }
}

void UDiskSelectUserList::slotLastStep()
{
    // Save marks the step back, distinct from Ok and Cancel, for the caller.
    done(QMessageBox::Save);
}

void UDiskSelectUserList::slotInstall()
{
    done(QMessageBox::Ok);
}

void UDiskSelectUserList::slotInstallAble(bool bAble, bool bSelect)
{
    // Next follows bAble; when installing is not possible, bSelect picks which tip shows.
    m_nextBtn->setEnabled(bAble);
    if (bAble) {
        m_pTipLab->hide();
        return;
    }
    m_pTipLab->setText(bSelect ? tr("disable to install") : tr("please select account"));
    m_pTipLab->show();
}

void UDiskSelectUserList::closeEvent(QCloseEvent* event)
{
    // Ignored first so the window stays open unless the confirmation is answered Ok, which then
    // ends the dialog as Cancel.
    event->ignore();
    if (Messagebox::question(tr("RozavUDido"), tr("are you sure quit install"), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok, nullptr)
        == QMessageBox::Ok)
        done(QMessageBox::Cancel);
}
