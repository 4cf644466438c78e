#pragma once
// One account's pushed bubble notice: a carousel of up to three pictures with dots to pick one; a
// click on the picture opens the notice's web page with the account's sign-in values.
#include "gantry/Dialog.h"

#include <QStringList>
#include <QUrl>
#include <functional>

class QButtonGroup;
class QPushButton;
class QTimer;

class SkyletDialog : public Dialog {
    Q_OBJECT
public:
    explicit SkyletDialog(QWidget* parent = nullptr);
    ~SkyletDialog() override;

    void setData(QStringList pictures, int turnSeconds, QString link, int accountId, QString sid, QString rmkey);

    int currentIndex() const { return m_index; }
    int pictureCount() const { return m_count; }
    QString currentPicture() const { return m_shown; }
    QPushButton* dot(int i) const { return m_dotButtons[i]; }
    QPushButton* pictureButton() const { return m_picBtn; }
    QTimer* carouselTimer() const { return m_timer; }
    // The address a picture click opens; empty when the link is blank or not a web address of the
    // account's service.
    QUrl linkUrl() const;
    // Where a picture click goes; the system browser by default.
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);

    // The web base of notice links: the configured web API server without its scheme.
    static QString linkBase();

private:
    void showPicture(int i);
    void step();
    void onDotClicked(int k);
    void openLink();

    QButtonGroup* m_buttonGroup;
    QPushButton* m_picBtn;
    QPushButton* m_dotButtons[3];
    QTimer* m_timer;
    QStringList m_pictures;
    int m_turnSeconds = 0;
    int m_index = 0;
    int m_count = 0;
    QString m_link;
    int m_accountId = -1;
    QString m_sid;
    QString m_rmkey;
    QString m_shown;
};
