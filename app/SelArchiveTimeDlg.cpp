/*
 * Builds the "File Mail" dialog: a row with the time-range label and combo box, and a row with the
 * delete-from-server check box and its wrapping tip, laid out in the base dialog's middle widget.
 * Each combo item carries a NoticeRules archive value as its data. cutOffTime() turns the current
 * item's value into a time through NoticeRules::archiveCutOff, and getResult() turns that time
 * into seconds. fitToNote() recomputes the height whenever the wrapping tip appears or goes.
 */
#include "SelArchiveTimeDlg.h"

#include "NoticeRules.h"

#include "gantry/ComboBox.h"
#include "gantry/UiHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Where the dialog starts; it only grows from here.
const QSize kStartSize(495, 180);
}

SelArchiveTimeDlg::SelArchiveTimeDlg(QWidget* parent)
    : Dialog(tr("File Mail"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_timeRangeLabel(new QLabel(tr("time range:")))
    , m_timeRangeCombox(new ComboBox)
    , m_bDelMailFromServer(new QCheckBox(tr("del mail from server")))
    , m_tipsLabel(new QLabel(tr("tips: you will not saw these mails on web or phone if you delete mails from server")))
{
    m_timeRangeLabel->setObjectName(QStringLiteral("m_timeRangeLabel"));
    m_timeRangeCombox->setObjectName(QStringLiteral("m_timeRangeCombox"));
    m_bDelMailFromServer->setObjectName(QStringLiteral("m_bDelMailFromServer"));
    m_tipsLabel->setObjectName(QStringLiteral("m_tipsLabel"));
    m_tipsLabel->setWordWrap(true);
    m_timeRangeCombox->addItem(tr("all"), int(NoticeRules::ArchiveAll));
    m_timeRangeCombox->addItem(tr("three months ago"), int(NoticeRules::ArchiveThreeMonths));
    m_timeRangeCombox->addItem(tr("six months ago"), int(NoticeRules::ArchiveSixMonths));
    m_timeRangeCombox->addItem(tr("one year ago"), int(NoticeRules::ArchiveOneYear));
    m_timeRangeCombox->addItem(tr("two year ago"), int(NoticeRules::ArchiveTwoYears));
    // The default is found by its data, not its position, so the items can be reordered.
    m_timeRangeCombox->setCurrentIndex(m_timeRangeCombox->findData(int(NoticeRules::ArchiveThreeMonths), Qt::UserRole));
    setBtnText(QMessageBox::Ok, tr("file mail"));

    setStyleSheet(styleSheet() + ReadAllText(QStringLiteral(":/rs/selarchivetimedlg.qss")));
    // With the minimum equal to the start size, the dialog never shrinks below it.
    setMinimumSize(kStartSize);
    resize(kStartSize);

    auto* row1 = new QHBoxLayout;
    row1->setContentsMargins(0, 0, 0, 0);
    row1->setSpacing(0);
    row1->addWidget(m_timeRangeLabel);
    row1->addSpacing(10);
    row1->addWidget(m_timeRangeCombox);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->setContentsMargins(0, 0, 0, 0);
    row2->setSpacing(0);
    row2->addWidget(m_bDelMailFromServer);
    row2->addSpacing(10);
    row2->addWidget(m_tipsLabel, 1);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(20, 20, 20, 10);
    layout->setSpacing(0);
    layout->addLayout(row1);
    layout->addSpacing(10);
    layout->addLayout(row2);

    if (QPushButton* ok = button(QMessageBox::Ok)) {
        // Whatever was connected to the OK button's clicked is dropped first, so a click only
        // accepts the dialog.
        disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Run last, once every widget sits in the layout, so the wrapped tip is measured.
    fitToNote();
}

SelArchiveTimeDlg::~SelArchiveTimeDlg() = default;

void SelArchiveTimeDlg::offerServerDeletion(bool offered)
{
    // Hiding the box also unchecks it, so a hidden box never reports true; offering it again
    // leaves it unchecked.
    m_bDelMailFromServer->setChecked(m_bDelMailFromServer->isChecked() && offered);
    m_bDelMailFromServer->setVisible(offered);
    m_tipsLabel->setVisible(offered);
    fitToNote();
}

void SelArchiveTimeDlg::fitToNote()
{
    // The note wraps, and a window does not grow by itself for text that wraps: at the usual width the
    // dialog takes the height every line of the note needs (in Chinese as in English), never less than
    // its usual height.
    ensurePolished();
    // Activated first so the height comes from the current visibility of the box and the tip.
    layout()->activate();
    // A word-wrapping label gives the layout a height for a width. If the tip needs 230 px at
    // width 495, the dialog becomes 495 by 230; if it needs 150, it stays 180 high.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kStartSize.width())
                                                     : layout()->totalMinimumSize().height();
    const int height = qMax(kStartSize.height(), needed);
    setMinimumHeight(height);
    resize(kStartSize.width(), height);
}

QDateTime SelArchiveTimeDlg::cutOffTime(const QDateTime& now) const
{
    bool ok = false;
    // ok is false when the current item has no number as data or nothing is selected, and the
    // result is then an invalid time.
    const int age = m_timeRangeCombox->currentData(Qt::UserRole).toInt(&ok);
    return ok ? NoticeRules::archiveCutOff(age, now) : QDateTime();
}

void SelArchiveTimeDlg::getResult(bool& deleteFromServer, qint64& cutoff) const
{
    const QDateTime cut = cutOffTime();
    // An invalid cut-off leaves cutoff at the caller's value.
    if (cut.isValid())
        cutoff = cut.toSecsSinceEpoch();
    deleteFromServer = m_bDelMailFromServer->isChecked();
}
