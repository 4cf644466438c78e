/*
 * Runs one notice dialog: a picture button with a row of up to three checkable dots drawn over it,
 * a timer that turns the pictures, and a click that opens the notice link. setData loads a notice
 * and resets the carousel. step, on each timer tick, and onDotClicked, on a dot click, both move
 * the index through showPicture and check the matching dot, which keeps m_index, the checked dot
 * and m_shown in step. openLink gets its address from linkUrl and passes it to the opener that all
 * dialogs share, or to the desktop's default handler when none is set.
 */
#include "SkyletDialog.h"

#include "ClientLockState.h"
#include "marrow/SettingsReaders.h"
#include "NoticeRules.h"

#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Dots are created for this many pictures; setData caps the picture count at it.
const int kMaxPictures = 3;
// Shared by every dialog and empty until setUrlOpener is called; while empty, openLink uses
// QDesktopServices. Its return value is not looked at.
std::function<bool(const QUrl&)> g_opener;
}

SkyletDialog::SkyletDialog(QWidget* parent)
    : Dialog(QString(), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , m_buttonGroup(new QButtonGroup(this))
    , m_picBtn(new QPushButton)
    , m_timer(new QTimer(this))
{
    // Appends the dialog's own sheet to the one it already has instead of replacing it.
    setStyleSheet(styleSheet() + ReadAllText(QStringLiteral(":/rs/skyletDialog.qss")));
    setFixedSize(710, 540);
    m_picBtn->setObjectName(QStringLiteral("m_picBtn"));
    m_picBtn->setCursor(Qt::PointingHandCursor);
    // Slightly inside the fixed 710x540 window; showPicture scales each picture to fit this size,
    // keeping its aspect ratio.
    m_picBtn->setIconSize(QSize(688, 498));
    auto* dots = new QHBoxLayout;
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(0);
    dots->addStretch();
    for (int i = 0; i < kMaxPictures; ++i) {
        m_dotButtons[i] = new QPushButton;
        m_dotButtons[i]->setProperty("skylet", true);
        m_dotButtons[i]->setCheckable(true);
        m_dotButtons[i]->setCursor(Qt::PointingHandCursor);
        // The group id is the dot's index, and the exclusive group unchecks the other dots
        // whenever one is checked.
        m_buttonGroup->addButton(m_dotButtons[i], i);
        if (i > 0)
            dots->addSpacing(8);
        dots->addWidget(m_dotButtons[i]);
        // The index is captured by value, so each dot reports its own position.
        connect(m_dotButtons[i], &QPushButton::clicked, this, [this, i] { onDotClicked(i); });
    }
    m_buttonGroup->setExclusive(true);
    dots->addStretch();
    // The dots are laid out inside the picture button itself. The stretch pushes them down and the
    // spacing holds them 80 pixels above its lower edge, so they float over the picture.
    auto* over = new QVBoxLayout(m_picBtn);
    over->setContentsMargins(0, 0, 0, 0);
    over->setSpacing(0);
    over->addStretch();
    over->addLayout(dots);
    over->addSpacing(80);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_picBtn);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    // There is no button row; the title bar's close button dismisses the dialog.
    bottomWidget()->hide();
    getTitleBar()->setTitleBarFlag(TitleBarLeftTitle | TitleBarClose | TitleBarMove);
    connect(m_timer, &QTimer::timeout, this, &SkyletDialog::step);
    connect(m_picBtn, &QPushButton::clicked, this, &SkyletDialog::openLink);
}

SkyletDialog::~SkyletDialog() = default;

void SkyletDialog::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    g_opener = std::move(opener);
}

QString SkyletDialog::linkBase()
{
    QString server = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("webApiServer")).toString().trimmed();
    const int scheme = server.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        server = server.mid(scheme + 3);
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

void SkyletDialog::setData(QStringList pictures, int turnSeconds, QString link, int accountId, QString sid, QString rmkey)
{
    m_pictures = pictures;
    // Pictures past the third stay in m_pictures, but no index can reach them because every index
    // is checked against m_count.
    m_count = qMin(int(pictures.size()), kMaxPictures);
    m_link = link;
    m_accountId = accountId;
    m_sid = sid;
    m_rmkey = rmkey;
    getTitleBar()->setLeftTitle(AccountMgr::Instance()->GetAccountName(accountId));
    // Stopped first so that a timer left from the previous notice cannot turn the new one while it
    // is being set up.
    m_timer->stop();
    // Each notice shows the dots of its own pictures, also when an earlier one had fewer.
    for (int i = 0; i < kMaxPictures; ++i)
        m_dotButtons[i]->setVisible(m_count > 1 && i < m_count);
    if (m_count == 0) {
        // No picture: nothing to turn; the picture area stays empty.
        m_index = 0;
        m_shown.clear();
        m_picBtn->setIcon(QIcon());
        return;
    }
    m_index = 0;
    showPicture(0);
    m_dotButtons[0]->setChecked(true);
    m_turnSeconds = turnSeconds;
    // A single picture, or a period of zero or less, leaves the carousel still. A period of 5
    // seconds starts a 5000 ms interval.
    if (m_count > 1 && turnSeconds > 0)
        m_timer->start(turnSeconds * 1000);
}

void SkyletDialog::showPicture(int i)
{
    if (i < 0 || i >= m_count)
        return;
    m_shown = m_pictures.at(i);
    // A path that does not load gives a null pixmap and an empty icon, while m_shown still holds
    // the path.
    const QPixmap picture(m_shown);
    m_picBtn->setIcon(picture.isNull() ? QIcon() : QIcon(picture.scaled(m_picBtn->iconSize(), Qt::KeepAspectRatio,
                                                                         Qt::SmoothTransformation)));
}

void SkyletDialog::step()
{
    if (m_count <= 0) {
        m_timer->stop();
        return;
    }
    // Wraps around: with three pictures the index goes 0, 1, 2, 0.
    m_index = (m_index + 1) % m_count;
    showPicture(m_index);
    m_dotButtons[m_index]->setChecked(true);
}

void SkyletDialog::onDotClicked(int k)
{
    if (k >= m_count)
        return;
    showPicture(k);
    // Restarting makes the full period count from the click, so the chosen picture is not turned
    // away at once.
    m_timer->stop();
    m_dotButtons[k]->setChecked(true);
    m_index = k;
    if (m_turnSeconds > 0)
        m_timer->start(m_turnSeconds * 1000);
}

QUrl SkyletDialog::linkUrl() const
{
    return NoticeRules::skyletLinkUrl(linkBase(), m_link, m_sid, m_rmkey);
}

void SkyletDialog::openLink()
{
    // While the client is locked, picture clicks do nothing.
    if (SettingsReaders::clientLocked())
        return;
    const QUrl url = linkUrl();
    // Only a link that is not blank yet gives no address is logged; a blank link is ignored
    // without a log line.
    if (url.isEmpty()) {
        if (!m_link.trimmed().isEmpty())
            LOG_INFO(0, "pushed notice of account %d: its link is not a web address of the service", m_accountId);
        return;
    }
    if (g_opener)
        g_opener(url);
    else
        QDesktopServices::openUrl(url);
}
