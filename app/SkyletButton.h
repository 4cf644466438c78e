#pragma once
// The tool bar's pushed-notice icon: the picture the mail service pushed for the current account; a
// click opens the notice's web page with the account's sign-in values. Hidden while there is none.
#include "marrow/SkyletDate.h"

#include <QPushButton>

class SkyletButton : public QPushButton {
    Q_OBJECT
public:
    explicit SkyletButton(QWidget* parent = nullptr);
    int accountId() const { return m_data.accountId; }

public slots:
    // An icon notice: shown only when it belongs to the list's current account.
    void slotSkyletIcon(SkyletDate data);
    void slotSetSkyletBtnShow(bool show);

private:
    void openLink();

    SkyletDate m_data;
};
