#include "SkyletButton.h"

#include "ClientLockState.h"
#include "NoticeRules.h"
#include "SkyletDialog.h"

#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>

SkyletButton::SkyletButton(QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("m_skyletButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(60, 28));
    setFlat(true);
    hide();
    connect(this, &QPushButton::clicked, this, &SkyletButton::openLink);
}

void SkyletButton::slotSkyletIcon(SkyletDate data)
{
    if (data.accountId != Singleton<IMailList>::instance()->currentMailAccountID())
        return;
    const QPixmap picture(data.iconPath);
    if (picture.isNull()) {
        hide();
        return;
    }
    m_data = data;
    setIcon(QIcon(picture.scaled(iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    setToolTip(data.text6);
    show();
}

void SkyletButton::slotSetSkyletBtnShow(bool show)
{
    setVisible(show && !icon().isNull());
}

void SkyletButton::openLink()
{
    if (ClientLockState::isLocked())
        return;
    const QUrl url = NoticeRules::skyletLinkUrl(SkyletDialog::linkBase(), m_data.iconLink, m_data.sid, m_data.rmkey);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}
