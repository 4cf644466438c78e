/*
 * A modal dialog that adds a mail account on a personal or a public tab, either by quick creation
 * from the account manager's domain defaults or through a manual page of server, SSL and port
 * fields. createAccount validates the form, sends the request and switches to a checking page.
 * When the result needs an answer, m_lastResult becomes -10 and m_requestAddress holds the
 * address. The engine's EV_LOGIN_RESULT reaches notifyCallback on the bus, is re-emitted as
 * sigNotify queued to the GUI thread, and onNotify accepts only the answer matching the pending
 * request before showing the result page. done cancels a request still waiting, and
 * m_sendPortSource decides whether a typed send port survives the refills of the manual page.
 */
#include "NewAccountDlg.h"

#include "CertificatePrompt.h"
#include "NewAccountRules.h"
#include "ShellHooks.h"
#include "gantry/Action.h"
#include "gantry/ComboBox.h"
#include "gantry/Messagebox.h"
#include "gantry/QssWidget.h"
#include "gantry/TabBar.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/CConfigMgr.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/ICalendar.h"
#include "marrow/TolanSkylet.h"
#include "net/ServerConfig.h"
#include "net/TransportError.h"
#include "tessel/Log.h"
#include "tessel/MailAccount.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

using namespace NewAccountRules;

namespace {

// The stored account of the address's domain (of that protocol when given); id -1 when none.
MailAccount sameDomainAccountOf(const QString& address, const QString& protocol)
{
    // GetAllBySeq fills a std::vector, which is copied into a QVector because sameDomainAccount
    // takes that type.
    std::vector<MailAccount> list;
    AccountMgr::Instance()->GetAllBySeq(list);
    const QVector<MailAccount> accounts(list.begin(), list.end());
    const int index = sameDomainAccount(address, accounts, protocol);
    // A found account is also rejected when a protocol is asked for and the account uses another
    // one, compared case-insensitively; an IMAP query that only finds a POP account of the domain
    // returns a default MailAccount, and callers test id > 0.
    if (index < 0 || (!protocol.isEmpty() && accounts[index].protocol.compare(protocol, Qt::CaseInsensitive) != 0))
        return MailAccount();
    return accounts[index];
}

bool manualSettingsOffered()
{
    // Whether the manual page is offered follows the config's editable-domain flag.
    return Singleton<CConfigMgr>::instance()->isDomainComboBoxEditable();
}
}

NewAccountDlg::NewAccountDlg(QWidget* parent)
    : Dialog(tr("New Account"), QMessageBox::Cancel, QMessageBox::NoButton, parent)
{
    // Suffixes searched by matchDomains with a case-insensitive prefix test.
    m_domains = QStringList{QStringLiteral("@zedo.mail"),  QStringLiteral("@gmail.com"),   QStringLiteral("@outlook.com"),
                 QStringLiteral("@yahoo.com"),  QStringLiteral("@hotmail.com"), QStringLiteral("@163.com"),
                 QStringLiteral("@126.com"),    QStringLiteral("@qq.com"),      QStringLiteral("@sina.com"),
                 QStringLiteral("@aliyun.com")};

    Q_INIT_RESOURCE(newaccount);   // the dialog's style sheet lives in this library
    QFile qss(QStringLiteral(":/rs/newaccountdlg.qss"));
    // When the style sheet cannot be opened, the dialog keeps its default look.
    if (qss.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(qss.readAll()));

    QWidget* area = middleWidget();
    m_contentArea = area;
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Tab 0 is the personal mailbox and tab 1 the public one; personalTab tests index != 1.
    m_tabBar = new TabBar(area);
    m_tabBar->setObjectName(QStringLiteral("m_tabBar"));
    m_tabBar->addTab(tr("Personal Mailbox"));
    m_tabBar->addTab(tr("Public Mailbox"));
    outer->addWidget(m_tabBar);
    m_content = new QWidget(area);
    outer->addWidget(m_content);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(20, 14, 20, 0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setContentsMargins(0, 0, 30, 0);
    column->addLayout(grid);

    // Labels are right-aligned and get an optional object name; edits share object names such as
    // "m_setEdit", so one style sheet selector covers them all.
    auto label = [this](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, m_content);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(m_content);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    m_accountLabel = label(tr("Mail Account:"), "m_accountLabel");
    m_addressEdit = edit("m_setEdit");
    m_memberLabel = label(tr("Member Mailbox:"));
    m_memberEdit = edit("m_setEdit");
    auto* passwordLabel = label(tr("password:"), "passwordLabel");
    m_passwordEdit = edit("m_setEdit");
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_errorLabel = new QLabel(m_content);
    m_errorLabel->setObjectName(QStringLiteral("m_errorLabel"));
    m_errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_errorLabel->hide();
    m_senderLabel = label(tr("sender name:"));
    m_senderEdit = edit("m_setEdit");
    m_senderEdit->setMaxLength(50);
    // Rows 0–4 are the common form, with field widgets spanning columns 1–4; rows 5–8 below are
    // the manual page.
    grid->addWidget(m_accountLabel, 0, 0);
    grid->addWidget(m_addressEdit, 0, 1, 1, 4);
    grid->addWidget(m_memberLabel, 1, 0);
    grid->addWidget(m_memberEdit, 1, 1, 1, 4);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(m_passwordEdit, 2, 1, 1, 4);
    grid->addWidget(m_errorLabel, 3, 1, 1, 4);
    grid->addWidget(m_senderLabel, 4, 0);
    grid->addWidget(m_senderEdit, 4, 1, 1, 4);

    // The manual page's rows.
    m_serverTypeLabel = label(tr("Server Type:"), "serverTypeLabel");
    m_serverType = new ComboBox(m_content);
    m_serverType->addItems({QStringLiteral("IMAP"), QStringLiteral("POP")});
    auto* recvLabel = label(tr("RecipientServer:"), "recipientServerLabel");
    m_recvServerEdit = edit("m_recipientServerEdit");
    m_recvSsl = new QPushButton(QStringLiteral("SSL"), m_content);
    m_recvSsl->setCheckable(true);
    m_recvSsl->setProperty("checkbox", true);
    auto* recvPortLabel = label(tr("Port:"));
    m_recvPortEdit = edit("m_recipientPortEdit");
    auto* sendLabel = label(tr("SendingServer:"));
    m_sendServerEdit = edit("m_senderServerEdit");
    m_sendSsl = new QPushButton(QStringLiteral("SSL"), m_content);
    m_sendSsl->setCheckable(true);
    m_sendSsl->setProperty("checkbox", true);
    auto* sendPortLabel = label(tr("Port:"));
    m_sendPortEdit = edit("m_senderPortEdit");
    // The validator limits typed ports to 1..65535; manualCheckText checks the texts again before
    // a manual creation.
    for (QLineEdit* port : {m_recvPortEdit, m_sendPortEdit}) {
        port->setValidator(new QIntValidator(1, 65535, port));
        // Wide enough for five digits in the interface font, with the field's padding.
        port->setFixedWidth(port->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 20);
    }
    // Starting ports only; onServerTypeChanged replaces them when the manual page opens.
    m_recvPortEdit->setText(QStringLiteral("110"));
    m_sendPortEdit->setText(QStringLiteral("25"));
    auto* tip = label(tr("Please write current setting"), "m_tipLabel");
    tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_serverTypeLabel, 5, 0);
    grid->addWidget(m_serverType, 5, 1, 1, 4);
    grid->addWidget(recvLabel, 6, 0);
    grid->addWidget(m_recvServerEdit, 6, 1);
    grid->addWidget(m_recvSsl, 6, 2);
    grid->addWidget(recvPortLabel, 6, 3);
    grid->addWidget(m_recvPortEdit, 6, 4);
    grid->addWidget(sendLabel, 7, 0);
    grid->addWidget(m_sendServerEdit, 7, 1);
    grid->addWidget(m_sendSsl, 7, 2);
    grid->addWidget(sendPortLabel, 7, 3);
    grid->addWidget(m_sendPortEdit, 7, 4);
    grid->addWidget(tip, 8, 1, 1, 4);
    // setManualSettingVisible shows and hides exactly this list, so a new manual row must be added
    // here too or it stays visible on the quick page.
    m_manualWidgets = {m_serverTypeLabel, m_serverType, recvLabel, m_recvServerEdit, m_recvSsl, recvPortLabel,
                       m_recvPortEdit, sendLabel, m_sendServerEdit, m_sendSsl, sendPortLabel, m_sendPortEdit, tip};

    // Shown only while the personal tab is current (onTabChanged).
    m_lanNotice = new QLabel(tr("Nimbo account can not login in Lan"), m_content);
    m_lanNotice->setObjectName(QStringLiteral("m_lanNotice"));
    column->addWidget(m_lanNotice);
    column->addStretch();

    m_completion = new QListWidget(area);
    m_completion->hide();
    // A clicked suggestion replaces the address text, which also runs slotTextChanged.
    connect(m_completion, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_addressEdit->setText(item->text());
        m_completion->hide();
    });

    m_manualButton = new QPushButton(tr("manual setting"), this);
    m_manualButton->setObjectName(QStringLiteral("m_manulSettingButton"));
    m_manualButton->setProperty("common", true);
    m_manualButton->setFocusPolicy(Qt::NoFocus);
    m_manualButton->setEnabled(manualSettingsOffered());
    m_returnButton = new QPushButton(tr("Return"), this);
    m_returnButton->setProperty("common", true);
    m_createButton = new QPushButton(tr("create"), this);
    m_createButton->setProperty("sensitive", true);
    m_createButton->setEnabled(false);
    m_finishButton = new QPushButton(tr("finish"), this);
    m_finishButton->setProperty("common", true);
    m_finishButton->hide();
    // The buttons go into the base dialog's bottom row; qMin keeps each index within the row's
    // current count.
    QHBoxLayout* buttons = bottomLayout();
    buttons->insertWidget(0, m_manualButton);
    buttons->insertWidget(qMin(3, buttons->count()), m_returnButton);
    buttons->insertWidget(qMin(4, buttons->count()), m_createButton);
    buttons->insertWidget(qMin(5, buttons->count()), m_finishButton);
    // m_backButton is the button shown again after a failed check; createAccount points it at the
    // manual or the return button.
    m_backButton = m_returnButton;

    m_resultStrip = new QssWidget(this);
    m_resultStrip->setObjectName(QStringLiteral("m_successTipWidget"));
    auto* strip = new QHBoxLayout(m_resultStrip);
    strip->setSpacing(10);
    m_animationLabel = new QLabel(m_resultStrip);
    m_iconLabel = new QLabel(m_resultStrip);
    m_statusLabel = new QLabel(m_resultStrip);
    // Engine messages can be long: they wrap instead of widening the fixed-size dialog.
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setMaximumWidth(400);
    m_resultStrip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    strip->addStretch();
    strip->addWidget(m_animationLabel);
    strip->addWidget(m_iconLabel);
    strip->addWidget(m_statusLabel);
    strip->addStretch();
    m_resultStrip->hide();
    // The result strip sits at index 1 of the dialog's main box layout; if the layout is not a
    // QBoxLayout, the strip is never placed.
    if (auto* mainColumn = qobject_cast<QBoxLayout*>(layout()))
        mainColumn->insertWidget(1, m_resultStrip);
    // Cached so repeated checks replay without reloading; showChecking starts it, onNotify and the
    // destructor stop it.
    m_movie = new QMovie(QStringLiteral(":/rs/mainframe/loading.gif"), QByteArray(), this);
    m_movie->setCacheMode(QMovie::CacheAll);
    m_animationLabel->setMovie(m_movie);

    connect(m_tabBar, &QTabBar::currentChanged, this, &NewAccountDlg::onTabChanged);
    for (QLineEdit* e : {m_addressEdit, m_passwordEdit, m_memberEdit})
        connect(e, &QLineEdit::textChanged, this, &NewAccountDlg::slotTextChanged);
    connect(m_createButton, &QPushButton::clicked, this, &NewAccountDlg::createAccount);
    connect(m_returnButton, &QPushButton::clicked, this, &NewAccountDlg::onReturnClicked);
    connect(m_manualButton, &QPushButton::clicked, this, &NewAccountDlg::showManualSetting);
    connect(m_finishButton, &QPushButton::clicked, this, &NewAccountDlg::onFinishClicked);
    connect(m_serverType, &QComboBox::currentTextChanged, this, &NewAccountDlg::onServerTypeChanged);
    connect(m_recvSsl, &QPushButton::toggled, this, &NewAccountDlg::onReceiveSslToggled);
    connect(m_sendSsl, &QPushButton::toggled, this, &NewAccountDlg::onSendSslToggled);
    // textEdited fires only for edits by the person, not for setText, so only typing marks the
    // port as Typed.
    connect(m_sendPortEdit, &QLineEdit::textEdited, this, [this] { m_sendPortSource = SendPortSource::Typed; });
    // The registration is needed because sigNotify carries LoginFailData through a queued
    // connection.
    qRegisterMetaType<LoginFailData>("LoginFailData");
    connect(this, &NewAccountDlg::sigNotify, this, &NewAccountDlg::onNotify, Qt::QueuedConnection);
    // The bus calls notifyCallback with this as context; the destructor removes it before anything
    // else.
    AddNotify(NOTIFY_ACCOUNT, &NewAccountDlg::notifyCallback, this);

    // Applies the personal tab's labels and swaps in the stored (still empty) personal texts.
    onTabChanged(0);
    setFixedSize(500, 440);
    // The click runs onReturnClicked, which hides the manual rows and sets the height to 380, so
    // the dialog opens at 500 x 380 rather than 440.
    m_returnButton->click();
    m_addressEdit->setFocus();
}

NewAccountDlg::~NewAccountDlg()
{
    // Unregistering first means no later bus answer can name this dialog while it is torn down.
    DeleteNotify(&NewAccountDlg::notifyCallback, this);
    m_animationLabel->hide();
    m_movie->stop();
}

void NewAccountDlg::notifyCallback(int event, void* data, void* context)
{
    // Every other event, and a call without a dialog pointer, is ignored.
    if (event != EV_LOGIN_RESULT || !context)
        return;
    // busPayload yields null for a payload it cannot read; the answer is copied into the signal
    // and reaches onNotify on the GUI thread.
    if (const LoginFailData* result = busPayload<EV_LOGIN_RESULT>(data))
        emit static_cast<NewAccountDlg*>(context)->sigNotify(*result);
}

void NewAccountDlg::setMailAccount(const QString& text)
{
    m_addressEdit->setText(text);
}

QString NewAccountDlg::accountText() const
{
    // Both validation and the creation requests use this trimmed text.
    return m_addressEdit->text().trimmed();
}

// For example, the prefix "@g" yields only "@gmail.com"; an empty prefix yields every entry.
QStringList NewAccountDlg::matchDomains(const QString& prefix) const
{
    QStringList out;
    for (const QString& d : m_domains)
        if (d.startsWith(prefix, Qt::CaseInsensitive))
            out << d;
    return out;
}

QString NewAccountDlg::statusText() const
{
    return m_statusLabel->text();
}

bool NewAccountDlg::personalTab() const
{
    // Any index other than 1, including -1 with no current tab, counts as personal.
    return m_tabBar->currentIndex() != 1;
}

void NewAccountDlg::onTabChanged(int index)
{
    // Going public first returns to the form page, then saves the personal texts and restores the
    // public ones; the setText calls run slotTextChanged, which re-evaluates the create button.
    if (index == 1) {
        m_returnButton->click();
        m_lanNotice->hide();
        m_accountLabel->setText(tr("Public Mailbox::"));
        m_memberLabel->show();
        m_memberEdit->show();
        m_senderLabel->hide();
        m_senderEdit->hide();
        // The public tab offers no manual page, which also stops createAccount from switching to
        // it.
        m_manualButton->setEnabled(false);
        m_personalAddress = m_addressEdit->text();
        m_personalPassword = m_passwordEdit->text();
        m_addressEdit->setText(m_publicAddress);
        m_passwordEdit->setText(m_publicPassword);
    } else {
        m_accountLabel->setText(tr("Mail Account::"));
        m_memberLabel->hide();
        m_memberEdit->hide();
        m_senderLabel->show();
        m_senderEdit->show();
        m_lanNotice->show();
        m_manualButton->setEnabled(true);
        m_publicAddress = m_addressEdit->text();
        m_publicPassword = m_passwordEdit->text();
        m_addressEdit->setText(m_personalAddress);
        m_passwordEdit->setText(m_personalPassword);
    }
    m_completion->hide();
}

void NewAccountDlg::slotTextChanged(const QString&)
{
    // Any edit marks the address as changed, so the next showManualSetting refills the server
    // fields from it.
    m_addressChanged = true;
    m_createButton->setEnabled(
        createEnabled(personalTab(), m_addressEdit->text(), m_passwordEdit->text(), m_memberEdit->text()));
}

void NewAccountDlg::createAccount()
{
    // While a request waits (-10), a second creation is refused.
    if (m_lastResult == -10)
        return;
    // Manual mode is read from the server type row's own hidden state, not from the current page.
    const bool manual = !m_serverTypeLabel->isHidden();
    m_backButton = manual ? m_manualButton : m_returnButton;
    // -11 replaces any earlier result, so an early return below leaves no stale success or pending
    // mark.
    m_lastResult = -11;

    const QString address = accountText();
    // On the public tab an implausible address returns without marking the field.
    if (!isPlausibleAddress(address)) {
        if (personalTab()) {
            m_addressEdit->setStyleSheet(QStringLiteral("QLineEdit {border: 1px solid red ;}"));
            m_errorLabel->setText(tr("Please fill in an effective email account"));
            m_errorLabel->show();
        }
        return;
    }
    m_addressEdit->setStyleSheet(QString());
    m_errorLabel->hide();

    AccountMgr* mgr = AccountMgr::Instance();
    int result;
    if (!manual) {
        DOMAIN_INFO info;
        // With no domain defaults, the manual page opens instead of creating, when it is offered;
        // otherwise quick creation goes ahead anyway.
        if (!mgr->GetService(address, info) && m_manualButton->isEnabled()) {
            m_manualButton->click();
            return;
        }
        // onNotify accepts only an answer that matches this address.
        m_requestAddress = address;
        if (personalTab())
            result = mgr->QuickNewAccount(address, m_passwordEdit->text(), m_senderEdit->text().trimmed());
        else
            result = mgr->QuickNewAccountEx(address, m_memberEdit->text().trimmed(), m_passwordEdit->text());
    } else {
        // An empty text from manualCheckText means the ports and servers passed.
        const QString problem = manualCheckText(m_recvPortEdit->text(), m_sendPortEdit->text(),
                                                m_recvServerEdit->text(), m_sendServerEdit->text());
        if (!problem.isEmpty()) {
            Messagebox::critical(tr("add new account"), problem, QMessageBox::Ok);
            return;
        }
        MailAccount account;
        account.address = address;
        account.memberAccount = m_memberEdit->text().trimmed();
        account.password = m_passwordEdit->text();
        account.senderName = m_senderEdit->text().trimmed();
        account.protocol = m_serverType->currentText();
        account.recvServer = m_recvServerEdit->text().trimmed();
        account.recvPort = m_recvPortEdit->text().toInt();
        account.recvSSL = m_recvSsl->isChecked();
        account.sendServer = m_sendServerEdit->text().trimmed();
        account.sendPort = m_sendPortEdit->text().trimmed().toInt();
        account.sendSSL = m_sendSsl->isChecked();
        m_requestAddress = address;
        // The logins are tried before the account is stored; the answer comes on the bus like the
        // quick creation's.
        result = mgr->NewAccount(account);
    }
    m_lastResult = result;
    LOG_INFO(0, "NewAccountDlg::createAccount %s result %d", qPrintable(address), result);
    showChecking();
    // A result that needs no answer goes straight to onNotify with an empty message and no pending
    // address, which is the direct-call case onNotify accepts.
    if (!waitsForAnswer(result)) {
        LoginFailData data;
        data.errorCode = result;
        data.message = QString();
        m_requestAddress.clear();
        onNotify(data);
    } else {
        // -10 marks the wait that done, keyPressEvent and onNotify test; setWorking(true) makes
        // keyPressEvent ignore keys.
        m_lastResult = -10;
        setWorking(true);
    }
}

void NewAccountDlg::showChecking()
{
    // The form goes: the dialog keeps the keys, so that Qt does not pass the focus on to Cancel.
    setFocus(Qt::OtherFocusReason);
    m_contentArea->hide();
    m_manualButton->hide();
    m_createButton->hide();
    m_finishButton->hide();
    m_returnButton->hide();
    // Cancel stays available on the checking page, and closing through it reaches done with a
    // result other than 1.
    if (QPushButton* cancel = button(QMessageBox::Cancel))
        cancel->show();
    m_iconLabel->setPixmap(QPixmap());
    m_statusLabel->setText(tr("Checking") + QStringLiteral("..."));
    m_resultStrip->show();
    m_iconLabel->hide();
    m_animationLabel->show();
    m_movie->start();
}

void NewAccountDlg::done(int result)
{
    // Only done(1), the finish path, skips the cancel; every other close while a request waits
    // asks the manager to cancel it.
    if (result != 1 && m_lastResult == -10 && !m_requestAddress.isEmpty()) {
        int storedId = -1;
        const AccountMgr::CreationCancel outcome = AccountMgr::Instance()->cancelNewAccount(m_requestAddress, &storedId);
        LOG_INFO(0, "NewAccountDlg: %s closed while checking: %s", qPrintable(m_requestAddress),
                 outcome == AccountMgr::CreationCancel::AlreadyStored ? "already stored" : "cancelled");
        // The synthetic answer passes onNotify's check: a pending address, -10, and the request
        // address as message; returning before Dialog::done keeps the dialog open on its success
        // page.
        if (outcome == AccountMgr::CreationCancel::AlreadyStored) {
            // Stored before the cancel came: the success page (and its "finish") tells it.
            LoginFailData stored;
            stored.accountid = storedId;
            stored.errorCode = 0;
            stored.message = m_requestAddress;
            onNotify(stored);
            return;
        }
        // With the pending state cleared, a late answer for this request is ignored.
        m_requestAddress.clear();
        m_lastResult = -11;
        setWorking(false);
    }
    Dialog::done(result);
}

void NewAccountDlg::onNotify(LoginFailData data)
{
    // A cancelled request's answer: that request's dialog is gone; the request of this one is another.
    if (data.errorCode == AccountMgr::CreationCancelled)
        return;
    // Answers raised on the bus for someone else's request (another dialog, the account settings)
    // are not ours; a direct call for an immediate result has no pending address.
    const QString request = m_requestAddress;
    // Accepted cases: with a pending address, the result must be -10 and isAnswerFor must match
    // the message; with none, only a result other than -10 with an empty message, as
    // createAccount's direct call sends.
    if (!m_requestAddress.isEmpty()) {
        if (m_lastResult != -10 || !isAnswerFor(m_requestAddress, data.message))
            return;
        m_requestAddress.clear();
    } else if (m_lastResult == -10 || !data.message.isEmpty()) {
        // No request waits: an answer on the bus is someone else's, or one this dialog already showed.
        return;
    }
    // Work ends before the certificate prompt, so the prompt takes input.
    setWorking(false);
    // An untrusted certificate is asked about while the dialog still says it is checking: the failure
    // shows only when the person declines it.
    if (data.errorCode == int(marrow::net::TransportErrorCode::UntrustedCertificate) && !data.server.isEmpty()
        && CertificatePrompt::askToTrust(data.server, this)) {
        // Trusted now: the same request again, which passes the certificate check this time.
        m_lastResult = data.errorCode;
        createAccount();
        return;
    }
    m_iconLabel->show();
    m_animationLabel->hide();
    m_movie->stop();
    // resultIcon and resultText choose by error code; the request address lets the text name the
    // account.
    m_lastResult = data.errorCode;
    m_iconLabel->setPixmap(QPixmap(resultIcon(data.errorCode)));
    const QString status = resultText(data.errorCode, data.message, request);
    m_statusLabel->setText(status);
    // A short answer stays on one line; a long one wraps in a block at most 360 px wide.
    m_statusLabel->ensurePolished();
    // A status 200 px wide gives a minimum of 202 px; one 500 px wide is capped at 360 px and
    // wraps.
    m_statusLabel->setMinimumWidth(qMin(360, m_statusLabel->fontMetrics().horizontalAdvance(status) + 2));
    // On failure the back button leads to the form or the manual page to correct it.
    if (data.errorCode != 0) {
        m_finishButton->hide();
        m_backButton->show();
        return;
    }
    if (QPushButton* cancel = button(QMessageBox::Cancel))
        cancel->hide();
    setFocus();
    m_finishButton->show();
    m_backButton->hide();
    // On success the Cancel button is hidden and "finish" is shown; Enter presses finish because
    // m_lastResult is 0.
    const int id = data.accountid;
    Action(ACTION_LOCK_CLIENT)->setEnabled(true);
    // The new account's follow-up: its calendar, usage counts, mailbox size and pushed notices.
    ICalendar* calendar = Singleton<ICalendar>::instance();
    int calendarId = -1;
    // With no calendar for the account, a group named after it is created and the id read again.
    if (!calendar->getCalendarIDByAccountID(id, calendarId)) {
        calendar->newCalendarGroup(0, AccountMgr::Instance()->GetAccountName(id), id);
        calendar->getCalendarIDByAccountID(id, calendarId);
    }
    calendar->syncGroup(calendarId);
    AccountMgr::Instance()->statisticalUsage(id, 0);
    AccountMgr::Instance()->statisticalUsage(id, 2);
    Singleton<CheckMailSize>::instance()->startCheckMailSize();
    Singleton<TolanSkylet>::instance()->getSkylet(id);
}

void NewAccountDlg::onFinishClicked()
{
    // done(1) bypasses the cancel path in done.
    done(1);
    // The first account makes the program ready to show its window.
    if (AccountMgr::Instance()->accountCount() == 1 && ShellHooks::instance().setReady)
        ShellHooks::instance().setReady(true);
}

void NewAccountDlg::onReturnClicked()
{
    // Back to the form page: manual rows hidden, manual button visible only when the config offers
    // manual settings.
    m_contentArea->show();
    setManualSettingVisible(false);
    m_manualButton->setVisible(manualSettingsOffered());
    m_resultStrip->hide();
    m_createButton->show();
    m_returnButton->hide();
}

void NewAccountDlg::setManualSettingVisible(bool on)
{
    for (QWidget* w : m_manualWidgets)
        w->setVisible(on);
    // Both pages use height 380; only the width of the constructor's 500 x 440 remains.
    setFixedHeight(380);
}

void NewAccountDlg::showManualSetting()
{
    m_contentArea->show();
    setManualSettingVisible(true);
    m_manualButton->hide();
    m_resultStrip->hide();
    m_createButton->show();
    m_returnButton->show();
    // The fields are refilled only after the address changed, so edits made on the manual page
    // survive a return and a reopen.
    if (!m_addressChanged)
        return;
    m_addressChanged = false;
    DOMAIN_INFO info;
    if (AccountMgr::Instance()->GetService(accountText(), info)) {
        // The blocker stops setCurrentText from running onServerTypeChanged, which is called once
        // at the end instead.
        const QSignalBlocker block(m_serverType);
        m_serverType->setCurrentText(info.imapDefault ? QStringLiteral("IMAP") : QStringLiteral("POP"));
    } else {
        // A domain without defaults that another account already uses: that account's protocol.
        const MailAccount same = sameDomainAccountOf(accountText(), QString());
        if (same.id > 0) {
            const QSignalBlocker block(m_serverType);
            m_serverType->setCurrentText(same.IsImap() ? QStringLiteral("IMAP") : QStringLiteral("POP"));
        }
    }
    onServerTypeChanged();
}

void NewAccountDlg::onServerTypeChanged()
{
    const QString type = m_serverType->currentText();
    DOMAIN_INFO info;
    const bool imap = type == QLatin1String("IMAP");
    // A typed send port is kept aside before the branches overwrite the field, and put back below.
    const QString typedSendPort = m_sendPortSource == SendPortSource::Typed ? m_sendPortEdit->text() : QString();
    if (AccountMgr::Instance()->GetService(accountText(), info)) {
        // For example, IMAP with imapSSL set checks the box, and recvPortFor gives the port for
        // SSL.
        const bool recvSsl = imap ? info.imapSSL : info.popSSL;
        m_recvServerEdit->setText(CTrans::StdString2QString(imap ? info.imapServer : info.popServer));
        m_recvSsl->setChecked(recvSsl);
        // The port goes with the SSL state: an SSL connection to the plain port never works.
        m_recvPortEdit->setText(QString::number(recvPortFor(info, imap, recvSsl)));
        m_sendServerEdit->setText(CTrans::StdString2QString(info.smtpServer));
        m_sendSsl->setChecked(info.smtpSSL);
        // The send port follows smtpSSL the same way: the SSL port when it is set, the plain one
        // otherwise.
        m_sendPortEdit->setText(QString::number(info.smtpSSL ? info.smtpSSLPort : info.smtpPort));
        m_sendPortSource = SendPortSource::Form;
    } else if (const MailAccount same = sameDomainAccountOf(accountText(), type); same.id > 0) {
        // Another account of this domain: its servers, not guesses.
        const QSignalBlocker recvBlock(m_recvSsl);
        const QSignalBlocker sendBlock(m_sendSsl);
        m_recvServerEdit->setText(same.recvServer);
        m_recvSsl->setChecked(same.recvSSL);
        m_recvPortEdit->setText(QString::number(same.recvPort));
        m_sendServerEdit->setText(same.sendServer);
        m_sendSsl->setChecked(same.sendSSL);
        m_sendPortEdit->setText(QString::number(same.sendPort));
        m_sendPortSource = SendPortSource::OtherAccount;
    } else {
        m_recvServerEdit->clear();
        m_sendServerEdit->clear();
        // With current port 0, portAfterSslSwitch gives the protocol's port for the box's SSL
        // state.
        m_recvPortEdit->setText(QString::number(marrow::net::portAfterSslSwitch(
            imap ? marrow::net::Protocol::Imap : marrow::net::Protocol::Pop3, 0, m_recvSsl->isChecked())));
        // The send server is guessed below: another account's port belonged to that account's server.
        if (m_sendPortSource == SendPortSource::OtherAccount) {
            m_sendPortEdit->setText(QString::number(
                marrow::net::portAfterSslSwitch(marrow::net::Protocol::Smtp, 0, m_sendSsl->isChecked())));
            m_sendPortSource = SendPortSource::Form;
        }
    }
    // A typed send port wins in every branch and stays Typed.
    if (!typedSendPort.isEmpty()) {
        m_sendPortEdit->setText(typedSendPort);
        m_sendPortSource = SendPortSource::Typed;
    }
    // Server fields still empty are filled by serverNameFor from the address, with the server type
    // or "smtp".
    if (m_recvServerEdit->text().trimmed().isEmpty())
        m_recvServerEdit->setText(serverNameFor(m_addressEdit->text(), type));
    if (m_sendServerEdit->text().trimmed().isEmpty())
        m_sendServerEdit->setText(serverNameFor(m_addressEdit->text(), QStringLiteral("smtp")));
}

void NewAccountDlg::onReceiveSslToggled(bool checked)
{
    DOMAIN_INFO info;
    const bool imap = m_serverType->currentText() == QLatin1String("IMAP");
    // A domain with defaults gets the default port for the new SSL state.
    if (AccountMgr::Instance()->GetService(accountText(), info)) {
        m_recvPortEdit->setText(QString::number(recvPortFor(info, imap, checked)));
        return;
    }
    // A server the program knows nothing about: the well-known port moves with the SSL box.
    const marrow::net::Protocol protocol = imap ? marrow::net::Protocol::Imap : marrow::net::Protocol::Pop3;
    m_recvPortEdit->setText(
        QString::number(marrow::net::portAfterSslSwitch(protocol, m_recvPortEdit->text().toInt(), checked)));
}

void NewAccountDlg::onSendSslToggled(bool checked)
{
    DOMAIN_INFO info;
    // The same rule as the receive side: defaults when the domain has them, otherwise a port moved
    // from the current text.
    if (AccountMgr::Instance()->GetService(accountText(), info)) {
        m_sendPortEdit->setText(QString::number(checked ? info.smtpSSLPort : info.smtpPort));
        return;
    }
    m_sendPortEdit->setText(QString::number(
        marrow::net::portAfterSslSwitch(marrow::net::Protocol::Smtp, m_sendPortEdit->text().toInt(), checked)));
}

void NewAccountDlg::keyPressEvent(QKeyEvent* event)
{
    // The base dialog sees every key first.
    Dialog::keyPressEvent(event);
    if (isWorking())
        return;   // keys typed ahead while the servers are asked press nothing
    // While the suggestions are open, keys on the address field go to the list navigation in
    // eventFilter.
    if (m_addressEdit->hasFocus() && m_completion->isVisible()) {
        eventFilter(m_completion, event);
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    m_completion->hide();
    // Enter presses "finish" on a success page, otherwise "create" when it is enabled and shown
    // and no request waits.
    if (m_lastResult == 0 && m_finishButton->isVisible())
        m_finishButton->click();
    else if (m_lastResult != -10 && m_createButton->isEnabled() && m_createButton->isVisible())
        m_createButton->click();
}

void NewAccountDlg::mousePressEvent(QMouseEvent* event)
{
    Dialog::mousePressEvent(event);
    // A click anywhere on the dialog closes the suggestions.
    m_completion->hide();
}

bool NewAccountDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses aimed at the suggestion list are handled here.
    if (watched != m_completion || event->type() != QEvent::KeyPress)
        return Dialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int rows = m_completion->count();
    const int row = m_completion->currentRow();
    switch (key) {
    case Qt::Key_Down:
        // With 3 rows, Down goes from -1 to 0 and from 2 to -1, which clears the selection; Up
        // goes from -1 to 2 and from 0 to -1.
        m_completion->setCurrentRow(row < 0 ? 0 : (row + 1 < rows ? row + 1 : -1));
        return true;
    case Qt::Key_Up:
        m_completion->setCurrentRow(row < 0 ? rows - 1 : row - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with no current item is consumed without effect.
        if (QListWidgetItem* item = m_completion->currentItem()) {
            m_addressEdit->setText(item->text());
            m_completion->hide();
        }
        return true;
    default:
        // Other keys are left for the list itself.
        return false;
    }
}
