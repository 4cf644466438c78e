/*
 * Shows the pushed-notice picture on a fixed-height tool-bar button. slotSkyletIcon() keeps the
 * notice and its picture and sizes the button to the picture, up to 200 px. paintEvent() draws the
 * picture scaled into the button. A click calls openLink(), which builds the notice URL from the
 * stored notice fields.
 */
#include "SkyletButton.h"

#include "ClientLockState.h"
#include "marrow/SettingsReaders.h"
#include "NoticeRules.h"
#include "SkyletDialog.h"

#include "gantry/TextHelpers.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QDesktopServices>
#include <QPainter>

SkyletButton::SkyletButton(QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("m_skyletButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
    connect(this, &QPushButton::clicked, this, &SkyletButton::openLink);
}

int SkyletButton::widthFor(int pictureWidth)
{
    // A 350 px picture gives 200, a 120 px picture gives 120.
    return qBound(0, pictureWidth, kMaxWidth);
}

QSize SkyletButton::sizeHint() const
{
    return QSize(widthFor(m_picture.width()), kHeight);
}

QSize SkyletButton::minimumSizeHint() const
{
    // A narrower button would hide part of the notice, or all of it, and leave nothing to click.
    return sizeHint();
}

void SkyletButton::slotSkyletIcon(SkyletDate data)
{
    // A notice for any other account is ignored and the previous picture stays.
    if (data.accountId != Singleton<IMailList>::instance()->currentMailAccountID())
        return;
    const QPixmap picture(data.iconPath);
    // When the picture cannot be loaded, the button hides but keeps the previous notice and
    // picture.
    if (picture.isNull()) {
        hide();
        return;
    }
    m_data = data;
    m_picture = picture;
    // As wide as the picture up to the cap.
    setMaximumWidth(widthFor(picture.width()));
    updateGeometry();
    setToolTip(PlainToolTip(data.text6));
    show();
    update();
}

void SkyletButton::slotSetSkyletBtnShow(bool show)
{
    // A button with no picture stays hidden whatever is asked.
    setVisible(show && !m_picture.isNull());
}

void SkyletButton::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 200 by 100 picture in a 200 by 46 button is drawn 92 by 46, starting 54 px from the left.
    const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawPixmap(target, m_picture);
}

void SkyletButton::openLink()
{
    if (SettingsReaders::clientLocked())
        return;
    const QUrl url = NoticeRules::skyletLinkUrl(SkyletDialog::linkBase(), m_data.iconLink, m_data.sid, m_data.rmkey);
    // An empty URL opens nothing.
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}
