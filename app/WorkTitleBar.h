#pragma once
// The status strip along the bottom of the mail page: mailbox capacity, the summary of the
// background works and a button that opens the work list.
#include "gantry/QssWidget.h"

class QLabel;
class QPushButton;

class WorkTitleBar : public QssWidget {
    Q_OBJECT
public:
    explicit WorkTitleBar(QWidget* parent = nullptr);
    QString summaryText() const;

signals:
    void sigClicked();

public slots:
    void updateMsgSize(QString text);
    void updateText();

private:
    QLabel* m_msgSizeLabel;
    QLabel* m_textLabel;
    QPushButton* m_collapseButton;
};
