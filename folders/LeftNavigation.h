#pragma once
// The main window's left pane: the folder tree above the page switcher (mail, address book, calendar,
// phone).
#include "gantry/QssWidget.h"

class MailFolder;
class PageNavigation;

class LeftNavigation : public QssWidget {
    Q_OBJECT
public:
    explicit LeftNavigation(QWidget* parent = nullptr);

    MailFolder* mailFolder() const { return m_mailFolder; }
    PageNavigation* pageNavigation() const { return m_pageNavigation; }

private:
    MailFolder* m_mailFolder;
    PageNavigation* m_pageNavigation;
};
