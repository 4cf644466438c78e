#pragma once
// The sort bar of the compact two-line list layout: shows by what and in which direction the list
// is sorted, offers the sort columns and reverses the order.
#include "gantry/QssWidget.h"

class QAction;
class QMenu;
class QPushButton;

class MailListHeaderAbv : public QssWidget {
    Q_OBJECT
public:
    explicit MailListHeaderAbv(QWidget* parent = nullptr);
    ~MailListHeaderAbv() override;
    static void notifyCallback(int event, void* data, void* context);
    QString columnText() const;
    QString orderText() const;
    QAction* checkedColumnAction() const;
    bool descendingChecked() const;
    QMenu* sortMenu() const { return m_menu; }

public slots:
    void updateButton();

private:
    void showMenu();
    void sortBy(int column);

    QPushButton* m_columnButton;
    QPushButton* m_arrowButton;
    QPushButton* m_orderButton;
    QPushButton* m_orderIconButton;
    QMenu* m_menu;
    QAction* m_read;
    QAction* m_attachment;
    QAction* m_contact;
    QAction* m_subject;
    QAction* m_time;
    QAction* m_size;
    QAction* m_ascending;
    QAction* m_descending;
};
