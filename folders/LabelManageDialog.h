#pragma once
// "Label Manage": every editable label in its stored order, with New, Edit, Del, Up, Down and Close.
// Each change goes straight to the engine; closing saves nothing further.
#include "gantry/Dialog.h"

#include <QStringList>

class LabelManageModel;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTableView;

class LabelManageDialog : public Dialog {
    Q_OBJECT
public:
    enum Button { NewButton = 0, EditButton = 1, DelButton = 2, UpButton = 3, DownButton = 4, CloseButton = 5 };

    explicit LabelManageDialog(QWidget* parent = nullptr);
    ~LabelManageDialog() override;

    QTableView* tableView() const { return m_tableView; }
    QPushButton* button(int id) const;
    using Dialog::button;

public slots:
    void slotGroupBtnClicked(int id);
    void slotUpdateBtnsState();

private:
    void refreshTable();
    void applyTableSettings();
    void setCurrentRow(int row);
    int currentRow() const;

    QLabel* m_tipsLabel = nullptr;
    QTableView* m_tableView = nullptr;
    QButtonGroup* m_btnGrp = nullptr;
    QStringList m_btnTexts;
    LabelManageModel* m_model = nullptr;
};
