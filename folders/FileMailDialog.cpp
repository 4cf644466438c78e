/*
 * Builds the file-mail dialog: a description at the top, a scrolled list of checkable folder rows
 * with mail count and size, and a time-range choice whose date edits show only for a custom range.
 * The Ok button is rewired so the ticked folder ids are collected before the dialog accepts.
 * Callers read the ids after exec() returns.
 */
#include "FileMailDialog.h"

#include "FoldersResources.h"
#include "gantry/ComboBox.h"
#include "gantry/QssWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

FileMailDialog::FileMailDialog(QWidget* parent)
    : Dialog(tr("File Mail"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    InitFoldersResources();
    // The sheet is applied only when the resource opens; otherwise the dialog keeps the default
    // look.
    QFile sheet(QStringLiteral(":/rs/filemaildialog.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_detailLabel = new QTextEdit;
    m_detailLabel->setObjectName(QStringLiteral("m_detailLabel"));
    // A disabled text edit with its scroll bar off reads as a wrapped, unscrollable label.
    m_detailLabel->setEnabled(false);
    m_detailLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_selectWidget = new QssWidget;
    m_selectWidget->setObjectName(QStringLiteral("m_selectWidget"));
    m_timeComboBox = new ComboBox;
    m_timeComboBox->setObjectName(QStringLiteral("m_timeComboBox"));
    // The custom range starts three months before today and ends today.
    startDateLineEdit = new QDateEdit(QDate::currentDate().addMonths(-3));
    startDateLineEdit->setObjectName(QStringLiteral("startDateLineEdit"));
    startDateLineEdit->setCalendarPopup(true);
    m_toLabel = new QLabel(tr("to"));
    m_toLabel->setObjectName(QStringLiteral("m_toLabel"));
    endDateLineEdit = new QDateEdit(QDate::currentDate());
    endDateLineEdit->setObjectName(QStringLiteral("endDateLineEdit"));
    endDateLineEdit->setCalendarPopup(true);
    m_deleteFromServerBox = new QCheckBox(tr("delete mail sync from server"));
    m_deleteFromServerBox->setObjectName(QStringLiteral("m_deleteFromServerBox"));
    m_selectLayout = new QVBoxLayout(m_selectWidget);
    m_selectLayout->setObjectName(QStringLiteral("m_selectLayout"));
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    m_scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("vScrollBar"));
    m_scrollArea->setWidgetResizable(true);

    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(0);
    auto* detailRow = new QHBoxLayout;
    detailRow->addWidget(m_detailLabel);
    layout->addLayout(detailRow);
    layout->addSpacing(18);
    layout->addWidget(m_scrollArea);
    layout->addSpacing(14);
    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(0);
    timeRow->setAlignment(Qt::AlignLeft);
    auto* timeLabel = new QLabel(tr("the range of time"));
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(m_timeComboBox);
    timeRow->addSpacing(8);
    timeRow->addWidget(startDateLineEdit);
    timeRow->addSpacing(4);
    timeRow->addWidget(m_toLabel);
    timeRow->addSpacing(4);
    timeRow->addWidget(endDateLineEdit);
    layout->addLayout(timeRow);

    // The delete-from-server box goes first in the bottom row, before the buttons.
    bottomLayout()->insertWidget(0, m_deleteFromServerBox);
    m_folderGroup = new QButtonGroup(this);
    // Non-exclusive, so any number of folder rows can be ticked at once.
    m_folderGroup->setExclusive(false);

    m_detailLabel->setPlainText(tr("%1,have %2 mails,all %3 zone,suggest you save to local")
                                    .arg(QStringLiteral("someone@example.com"), QStringLiteral("11500"), QStringLiteral("1.6G")));
    QList<FileMailSample> samples;
    // Three rounds of three folders; round i gives ids i*3+1 to i*3+3, so the last round gives ids
    // 7, 8 and 9.
    for (int i = 0; i < 3; ++i) {
        const int base = i * 3;
        samples << FileMailSample{QStringLiteral("Inbox"), QStringLiteral("10000"), QStringLiteral("1G"), QString::number(base + 1)}
                << FileMailSample{QStringLiteral("Sent"), QStringLiteral("500"), QStringLiteral("200M"), QString::number(base + 2)}
                << FileMailSample{QStringLiteral("My folder"), QStringLiteral("1000"), QStringLiteral("400M"), QString::number(base + 3)};
    }
    for (const FileMailSample& s : qAsConst(samples)) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(20);
        auto* box = new QCheckBox(s.folderName);
        box->setObjectName(QStringLiteral("tmpCheckBox"));
        // The id is stored as a string and read back in slotSaveFileMail.
        box->setProperty("id", s.id);
        auto* count = new QLabel(tr("%1").arg(s.mailCount));
        count->setObjectName(QStringLiteral("tmpMailCountLabel"));
        auto* size = new QLabel(s.size);
        size->setObjectName(QStringLiteral("tmpMailSizeLabel"));
        row->addWidget(box);
        row->addWidget(count);
        row->addWidget(size);
        m_selectLayout->addLayout(row);
        m_selectLayout->addSpacing(13);
        m_folderGroup->addButton(box);
    }

    // The activated index is compared with the Custom enumerator, so the item order has to match
    // those enumerators.
    m_timeComboBox->addItems({tr("three months ago"), tr("six months ago"), tr("one year ago"), tr("two years ago"),
                              tr("customize time")});
    m_scrollArea->setWidget(m_selectWidget);
    // Applies the starting choice once, so the date edits begin shown or hidden to suit it.
    slotComboBoxActivated(ThreeMonths);

    if (QPushButton* ok = button(QMessageBox::Ok)) {
        ok->setText(tr("file mail"));
        // Every existing clicked connection of Ok is removed, so the dialog's own handling no
        // longer runs. Ids are then collected before accept().
        disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        connect(ok, &QPushButton::clicked, this, [this] {
            slotSaveFileMail();
            accept();
            close();
        });
    }
    // activated fires only on a choice made by the user, not on a programmatic change of the
    // current index.
    connect(m_timeComboBox, QOverload<int>::of(&QComboBox::activated), this, &FileMailDialog::slotComboBoxActivated);
    setFixedSize(455, 290);
}

FileMailDialog::~FileMailDialog() = default;

void FileMailDialog::slotComboBoxActivated(int index)
{
    // Only the custom choice shows the start date, the "to" label and the end date.
    const bool custom = index == Custom;
    startDateLineEdit->setVisible(custom);
    m_toLabel->setVisible(custom);
    endDateLineEdit->setVisible(custom);
}

void FileMailDialog::slotSaveFileMail()
{
    // The list is rebuilt on each press and follows the button group's order, which is the row
    // order.
    m_checkedIds.clear();
    for (QAbstractButton* b : m_folderGroup->buttons())
        if (b->isChecked())
            m_checkedIds << b->property("id").toString();
}
