#pragma once
// The page switcher under the folder tree: mail, address book, calendar, and the phone entry that
// shows while a phone number is set.
#include "QssWidget.h"

class QButtonGroup;
class QPushButton;

class PageNavigation : public QssWidget {
    Q_OBJECT
public:
    enum Page { MailPage = 0, AddressBookPage = 1, CalendarPage = 2 };

    explicit PageNavigation(QWidget* parent = nullptr);
    ~PageNavigation() override;

    // Every switcher shows the mail page as chosen and reports it (sigMailClicked).
    static void gotoMailPage();

    void setCurrentPage(Page page);
    Page currentPage() const;
    // The phone entry's text; an empty text hides the entry.
    void setNimboPhone(const QString& phone);
    QString nimboPhone() const { return m_phone; }

signals:
    void sigMailClicked();
    void sigAddressBookClicked();
    void sigCalendarClicked();
    void sigNimboPhoneClicked(QString phone);

private:
    QButtonGroup* m_group;
    QPushButton* m_phoneButton;
    QString m_phone;
};
