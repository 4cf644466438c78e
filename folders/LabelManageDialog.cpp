/*
 * Runs the label manager: a one-column table fed by LabelManageModel and painted by
 * LabelManageDelegate, next to a column of buttons whose ids in m_btnGrp are the Button values.
 * slotGroupBtnClicked performs each button's action directly through the IMailLabel singleton.
 * Because the model keeps no copy, refreshTable then resets the view and restores a current row.
 * slotUpdateBtnsState enables Edit, Del, Up and Down from the chosen row. currentRow counts a row
 * only when it is selected, so the buttons stay off until the person picks a label.
 */
#include "LabelManageDialog.h"

#include "FoldersResources.h"
#include "LabelDialog.h"
#include "LabelManageDelegate.h"
#include "LabelManageModel.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QButtonGroup>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

LabelManageDialog::LabelManageDialog(QWidget* parent)
    : Dialog(tr("Label Manage"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
{
    // The order of these texts gives the button ids in the loop below, so it must match the Button
    // enum: New 0, Edit 1, Del 2, Up 3, Down 4, Close 5.
    m_btnTexts << QObject::tr("New") << QObject::tr("Edit") << QObject::tr("Del") << QObject::tr("Up")
               << QObject::tr("Down") << QObject::tr("Close");
    // Loads the folders resources before the stylesheet is read from them.
    InitFoldersResources();
    QFile sheet(QStringLiteral(":/rs/labeManageDialog.qss"));
    // If the stylesheet cannot be opened, the dialog keeps its default look and nothing is
    // reported.
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    setFixedSize(420, 320);

    m_tipsLabel = new QLabel(tr("you can edit,move or delete label"));
    m_tipsLabel->setObjectName(QStringLiteral("m_tipsLabel"));
    m_tipsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tableView = new QTableView;
    m_tableView->setObjectName(QStringLiteral("m_tableView"));
    m_model = new LabelManageModel(this);
    m_tableView->setItemDelegate(new LabelManageDelegate(this));
    m_tableView->setModel(m_model);
    applyTableSettings();

    m_btnGrp = new QButtonGroup(this);
    m_btnGrp->setObjectName(QStringLiteral("m_btnGrp"));
    auto* buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("btnLayout"));
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // Each button's id is its index, and that id is what idClicked hands to slotGroupBtnClicked.
    for (int id = 0; id < m_btnTexts.size(); ++id) {
        auto* b = new QPushButton(m_btnTexts.at(id));
        b->setProperty("common", true);
        m_btnGrp->addButton(b, id);
        buttons->addWidget(b);
        buttons->addSpacing(12);
        // The extra 18 pixels after Del set Up and Down apart from New, Edit and Del.
        if (id == DelButton)
            buttons->addSpacing(18);
    }
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("tableHlayout"));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tableView);
    row->addSpacing(20);
    row->addLayout(buttons);
    auto* outer = new QVBoxLayout(middleWidget());
    outer->setContentsMargins(20, 18, 20, 20);
    outer->setSpacing(0);
    outer->addWidget(m_tipsLabel);
    outer->addSpacing(5);
    outer->addLayout(row);
    // All actions are on the side buttons, including Close, so the base dialog's bottom bar is
    // hidden.
    bottomWidget()->hide();

    connect(m_btnGrp, &QButtonGroup::idClicked, this, &LabelManageDialog::slotGroupBtnClicked);
    // This only reaches the first selection model; after a refresh, slotUpdateBtnsState connects
    // the new one.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LabelManageDialog::slotUpdateBtnsState);
    connect(m_tableView, &QTableView::entered, this, [](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // The tooltip reads the engine's list again, in the same order as LabelManageModel's rows,
        // so the row number picks the hovered label's name.
        const QList<MailLabel> labels = Singleton<IMailLabel>::instance()->allEditableMailLabels();
        if (index.row() < labels.size())
            QToolTip::showText(QCursor::pos(), labels.at(index.row()).name);
    });
    // Nothing is chosen when the dialog opens, so only New and Close start enabled.
    for (int id : {UpButton, DownButton, EditButton, DelButton})
        button(id)->setEnabled(false);
    // The table would take the focus when the window comes up and make its first row current on its way
    // in: the manager opens with no label current, so the focus starts on New.
    button(NewButton)->setFocus();
}

LabelManageDialog::~LabelManageDialog() = default;

QPushButton* LabelManageDialog::button(int id) const
{
    return qobject_cast<QPushButton*>(m_btnGrp->button(id));
}

// Called again after every refresh, because setting the model anew resets these header and view
// settings.
void LabelManageDialog::applyTableSettings()
{
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setMouseTracking(true);
    QHeaderView* header = m_tableView->horizontalHeader();
    header->setFixedHeight(25);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->resizeSection(0, 272);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    m_tableView->setShowGrid(false);
}

// The model sends no change signals, so detaching it and setting it again makes the view re-read
// every row. This also gives the view a new selection model and drops the selection and current
// row. Callers save and restore the row around it.
void LabelManageDialog::refreshTable()
{
    QAbstractItemModel* model = m_tableView->model();
    m_tableView->setModel(nullptr);
    m_tableView->setModel(model);
    applyTableSettings();
}

int LabelManageDialog::currentRow() const
{
    // Only a row the person chose counts: the table makes its first row current on its own, unselected,
    // when it gets the focus.
    const QModelIndex current = m_tableView->currentIndex();
    const QItemSelectionModel* selection = m_tableView->selectionModel();
    // The result is -1 when there is no valid current index or it is not selected.
    return current.isValid() && selection && selection->isSelected(current) ? current.row() : -1;
}

void LabelManageDialog::setCurrentRow(int row)
{
    // Out-of-range rows are ignored: after deleting the only label, setCurrentRow(0) does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_tableView->setCurrentIndex(m_model->index(row, 0));
}

void LabelManageDialog::slotGroupBtnClicked(int id)
{
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    switch (id) {
    // The table is refreshed whatever the dialog did, since a label may have been created. The row
    // chosen before is chosen again afterwards.
    case NewButton: {
        LabelDialog dialog(LabelDialog::NewLabel, QString(), QString(), nullptr);
        dialog.exec();
        const int row = currentRow();
        refreshTable();
        setCurrentRow(row);
        break;
    }
    // A successful edit keeps the number of rows, so a repaint is enough for the live model to
    // show the new name or colour.
    case EditButton: {
        const int row = currentRow();
        const QList<MailLabel> all = labels->allEditableMailLabels();
        if (row >= 0 && row < all.size()) {
            LabelDialog dialog(all.at(row), nullptr);
            dialog.exec();
            m_tableView->viewport()->update();
        }
        break;
    }
    // Deletes the label of each selected index. After the refresh, the row above becomes current:
    // deleting row 3 leaves row 2 chosen, while deleting row 0 leaves nothing chosen.
    case DelButton: {
        const QModelIndexList selected = m_tableView->selectionModel() ? m_tableView->selectionModel()->selectedIndexes()
                                                                       : QModelIndexList();
        const QList<MailLabel> all = labels->allEditableMailLabels();
        for (const QModelIndex& index : selected)
            if (index.row() < all.size())
                labels->deleteMailLabels(all.at(index.row()));
        // Read before refreshTable, which drops the selection.
        const int row = currentRow();
        refreshTable();
        if (row > 0)
            setCurrentRow(row - 1);
        break;
    }
    // The order is rewritten as a whole: with row 2 chosen, the label moves to index 1, the full
    // list is saved, and row 1 is made current so the same label stays chosen.
    case UpButton: {
        QList<MailLabel> all = labels->allEditableMailLabels();
        const int row = currentRow();
        if (row > 0 && row < all.size()) {
            all.move(row, row - 1);
            labels->saveMailLabelsOrder(all);
            refreshTable();
            setCurrentRow(row - 1);
        }
        break;
    }
    case DownButton: {
        QList<MailLabel> all = labels->allEditableMailLabels();
        const int row = currentRow();
        // With five labels, row 4 cannot move down, because 4 + 1 is not below 5.
        if (row >= 0 && row + 1 < all.size()) {
            all.move(row, row + 1);
            labels->saveMailLabelsOrder(all);
            refreshTable();
            setCurrentRow(row + 1);
        }
        break;
    }
    // Closing returns at once and skips the button update below.
    case CloseButton:
        close();
        return;
    default:
        return;
    }
    // Runs after every action that changed the table, so the buttons match the row now chosen.
    slotUpdateBtnsState();
}

void LabelManageDialog::slotUpdateBtnsState()
{
    // A refresh gives the table a new selection model: follow it, connected once.
    if (QItemSelectionModel* selection = m_tableView->selectionModel()) {
        // Removes every receiver of this model's selectionChanged before connecting again, so
        // repeated calls leave exactly one connection.
        disconnect(selection, &QItemSelectionModel::selectionChanged, nullptr, nullptr);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &LabelManageDialog::slotUpdateBtnsState);
    }
    const int row = currentRow();
    const int count = m_model->rowCount();
    const bool any = row >= 0 && row < count;
    button(EditButton)->setEnabled(any);
    button(DelButton)->setEnabled(any);
    // Up is off on the first row and Down on the last. With three labels and row 2 chosen, Edit,
    // Del and Up are on and Down is off.
    button(UpButton)->setEnabled(any && row != 0);
    button(DownButton)->setEnabled(any && row < count - 1);
}
