#pragma once
// The tool bar's pushed-notice icon: the picture the mail service pushed for the current account; a
// click opens the notice's web page with the account's sign-in values. Hidden while there is none.
// It is as wide as its picture (at most 200 px) and never narrower: when the tool bar runs short of room
// its gaps and captions give way instead.
#include "marrow/SkyletDate.h"

#include <QPixmap>
#include <QPushButton>

class SkyletButton : public QPushButton {
    Q_OBJECT
public:
    // The widest the button grows.
    static constexpr int kMaxWidth = 200;
    static constexpr int kHeight = 46;

    explicit SkyletButton(QWidget* parent = nullptr);
    int accountId() const { return m_data.accountId; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The button's width for a picture of `pictureWidth` pixels when there is room.
    static int widthFor(int pictureWidth);

public slots:
    // An icon notice: shown only when it belongs to the list's current account.
    void slotSkyletIcon(SkyletDate data);
    void slotSetSkyletBtnShow(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openLink();

    SkyletDate m_data;
    QPixmap m_picture;
};
