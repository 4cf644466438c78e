#pragma once
// The account list of the account page: a press on a row toggles that account, a press below the rows
// does nothing; no keyboard focus.
#include <QListView>

class UDiskAccountListModel;
class UDiskSelectListDelegate;

class UDiskUserSelectView : public QListView {
    Q_OBJECT
public:
    UDiskUserSelectView(bool firstRun, QWidget* parent = nullptr);
    ~UDiskUserSelectView() override;

    UDiskAccountListModel* accountModel() const { return m_model; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    UDiskSelectListDelegate* m_delegate;
    UDiskAccountListModel* m_model;
};
