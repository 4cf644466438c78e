/*
 * A settings dialog kept as one shared instance: a section bar stands on the left, and a single
 * scrolling page holds all four sections. The bar and the page follow each other: a tab click or
 * arrow key scrolls to that section's offset from SysSettingRules, and scrolling sets the current
 * tab, with a flag keeping the two from echoing. instance() refreshes the account list and then
 * loads every control from SettingsReaders, the config manager, the account manager and the
 * desktop integration. OK and Apply write the controls back, while the lock password changes at
 * once through its own dialog. Closing the shared instance deletes it, so the next instance()
 * builds a new one.
 */
#include "SysSettingDialog.h"

#include "CustomTabStyle.h"
#include "DesktopIntegration.h"
#include "LockoutPwdDialog.h"
#include "SysSettingRules.h"
#include "gantry/ComboBox.h"
#include "gantry/CustomColor.h"
#include "gantry/Messagebox.h"
#include "gantry/QWebViewEdit.h"
#include "gantry/QssWidget.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMailList.h"
#include "marrow/SettingsReaders.h"
#include "tessel/MailAccount.h"
#include "tessel/SensitiveWord.h"
#include "tessel/Singleton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWebView>

namespace {
// The button type this dialog gives the shared colour picker; onColourPicked ignores any pick made
// for another type.
const int kColourButtonType = 2;
// Style of the colour swatch; %1 takes the colour's name, such as "#000000".
const char* const kColourStyle =
    "padding-left:8px;padding-right:8px;padding-top:4px;padding-bottom:4px;background-color:%1;background-clip:content;";

CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

// The running program's path, passed to the desktop integration for the default-client and
// start-at-login checks and writes.
QString programPath()
{
    return QCoreApplication::applicationFilePath();
}

void setSwitchItem(SET_ITEM item, bool on)
{
    SettingsReaders::setSwitch(item, on);
}
}

// Set by instance(), and cleared by the destructor and by closeEvent, so instance() creates a
// dialog only when none is live.
SysSettingDialog* SysSettingDialog::s_instance = nullptr;

// The account combo is refreshed before the settings are read because slotGetSettings loads the
// signature of the selected account. This happens on every call, so a reused dialog shows the
// current stored values.
SysSettingDialog* SysSettingDialog::instance()
{
    if (!s_instance)
        s_instance = new SysSettingDialog(nullptr);
    s_instance->refreshAccountCombo();
    s_instance->slotGetSettings();
    return s_instance;
}

// close() runs closeEvent, which clears the pointer and deletes the dialog later.
void SysSettingDialog::closeInstance()
{
    if (s_instance)
        s_instance->close();
}

// The base Dialog makes the Ok, Cancel and Apply buttons; wire() replaces what they do.
SysSettingDialog::SysSettingDialog(QWidget* parent)
    : Dialog(tr("System Settings"), QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Apply, QMessageBox::Ok, parent)
{
    setObjectName(QStringLiteral("SysSettingDialog"));
    Q_INIT_RESOURCE(newaccount);   // the settings library's resources
    // Without the style sheet the dialog keeps its default look; nothing else here reads it.
    QFile qss(QStringLiteral(":/rs/syssettingdlg.qss"));
    if (qss.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(qss.readAll()));
    setFixedSize(820, 600);

    // The left column holds the section bar; the scroll area on the right takes all spare width
    // (stretch 1).
    auto* frame = new QHBoxLayout(middleWidget());
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    m_tabBar = new QTabBar(middleWidget());
    m_tabBar->setObjectName(QStringLiteral("m_tabBar"));
    // TriangularWest puts the tabs upright on the left edge; CustomTabStyle draws each one at
    // 140x40.
    m_tabBar->setShape(QTabBar::TriangularWest);
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    m_tabBar->setElideMode(Qt::ElideNone);   // the style shortens the upright label itself
    // The style is owned by this dialog, not by the bar, and is deleted in the destructor after
    // the bar lets go of it.
    m_tabStyle = new CustomTabStyle(QSize(140, 40));
    m_tabBar->setStyle(m_tabStyle);
    // The filter swallows wheel events on the bar and turns Up and Down into section moves.
    m_tabBar->installEventFilter(this);
    // Tab indexes 0 to 3 are what SysSettingRules maps to and from scroll offsets, so this order
    // must be the page's section order.
    m_tabBar->addTab(tr("Convention"));
    m_tabBar->addTab(tr("Write"));
    m_tabBar->addTab(tr("Signature"));
    m_tabBar->addTab(tr("Advanced"));
    auto* tabColumn = new QVBoxLayout;
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->addWidget(m_tabBar);
    // The stretch keeps the tabs at the top of the column.
    tabColumn->addStretch();
    auto* tabBack = new QssWidget(middleWidget());
    tabBack->setObjectName(QStringLiteral("m_tabBack"));
    tabBack->setLayout(tabColumn);
    frame->addWidget(tabBack);

    m_scrollArea = new QScrollArea(middleWidget());
    m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tracking makes valueChanged fire while the handle is dragged, so the current tab follows the
    // drag live.
    m_scrollArea->verticalScrollBar()->setTracking(true);
    auto* page = new QssWidget;
    page->setObjectName(QStringLiteral("scrollWidget"));
    // The fixed 638px width keeps the page inside the area, whose horizontal scroll bar is off.
    page->setStyleSheet(QStringLiteral("QssWidget#scrollWidget{background:#ffffff;min-width:638px;max-width:638px;}"));
    buildPage(page);
    // Tall enough that every section's tab can bring it to the top of the view.
    page->setMinimumHeight(1640);
    m_scrollArea->setWidget(page);
    // The page's controls are the stops: the area itself takes no key a person could see go there.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    frame->addWidget(m_scrollArea, 1);
    // wire() and followFocus() must come after buildPage: they connect to widgets that buildPage
    // creates.
    wire();
    followFocus();
    // Opens with the focus on the first control, at the top: the section bar, whose arrows go from
    // section to section (a field further down would open the dialog scrolled away from its top).
    m_tabBar->setFocus(Qt::OtherFocusReason);
}

SysSettingDialog::~SysSettingDialog()
{
    // A dialog deleted by any other path still clears the pointer, so instance() does not hand out
    // a deleted dialog.
    if (s_instance == this)
        s_instance = nullptr;
    // The bar is still alive here because child widgets are deleted after this body, so it is
    // detached before its style is deleted.
    m_tabBar->setStyle(nullptr);
    delete m_tabStyle;
}

void SysSettingDialog::buildPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(20, 20, 0, 0);
    // One row: indent, then widgets and fixed gaps (ints), a stretch at the end; then the gap below.
    auto row = [column](int indent, std::initializer_list<QVariant> parts, int gapAfter) {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(0);
        if (indent > 0)
            r->addSpacing(indent);
        for (const QVariant& part : parts) {
            // Only a plain int counts as a gap, so every other part must have been stored through
            // w().
            if (part.type() == QVariant::Int)
                r->addSpacing(part.toInt());
            else
                r->addWidget(part.value<QWidget*>());
        }
        r->addStretch();
        column->addLayout(r);
        column->addSpacing(gapAfter);
    };
    // Stores the pointer as QWidget*, the type that row reads back with value<QWidget*>().
    auto w = [](QWidget* widget) { return QVariant::fromValue(widget); };
    auto label = [page](const QString& text, const char* name) {
        auto* l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto check = [page](const char* name) {
        auto* c = new QCheckBox(page);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto radio = [page](const char* name) {
        auto* r = new QRadioButton(page);
        r->setObjectName(QLatin1String(name));
        return r;
    };

    // Convention.
    row(0, {w(label(tr("Convention:"), "m_commonLabel")), 20, w(label(tr("Program Settings:"), "m_programSettingsLabel"))}, 18);
    m_isSetDefaultClient = check("m_isSetDefaultClient");
    m_setDefaultClientLabel = label(tr("Set to the default email client"), "m_setDefaultClientLabel");
    row(70, {w(m_isSetDefaultClient), 6, w(m_setDefaultClientLabel)}, 18);
    m_isPowerBoot = check("m_isPowerBoot");
    m_PowerBootLabel = label(tr("PowerBoot"), "m_PowerBootLabel");
    row(70, {w(m_isPowerBoot), 6, w(m_PowerBootLabel)}, 18);
    row(50, {w(label(tr("Close the main window:"), "m_closeMainWidowLabel"))}, 18);
    m_minimzieToTray = radio("m_minimzieToTray");
    m_minimzieToTrayLabel = label(tr("MinimzieToTray:"), "m_minimzieToTrayLabel");
    m_exitProgram = radio("m_exitProgram");
    m_exitProgramLabel = label(tr("exit program:"), "m_exitProgramLabel");
    row(70, {w(m_minimzieToTray), w(m_minimzieToTrayLabel), 40, w(m_exitProgram), w(m_exitProgramLabel)}, 18);
    // The group makes the two radios exclusive, so checking one clears the other.
    m_closeGroup = new QButtonGroup(this);
    m_closeGroup->addButton(m_minimzieToTray, 0);
    m_closeGroup->addButton(m_exitProgram, 1);
    row(50, {w(label(tr("Corvel Email Notifier:"), "m_newEmailRemindLabel"))}, 18);
    m_isPopupRemind = check("m_isPopupRemind");
    m_popupRemindLabel = label(tr("Popup window to remind"), "m_popupRemindLabel");
    row(70, {w(m_isPopupRemind), w(m_popupRemindLabel)}, 18);
    m_isPlaySound = check("m_isPlaySound");
    m_playSoundLabel = label(tr("Play Sound"), "m_playSoundLabel");
    row(70, {w(m_isPlaySound), w(m_playSoundLabel)}, 52);

    // Write.
    row(0, {w(label(tr("Write:"), "m_letterWriteLabel")), 15, w(label(tr("Writing style:"), "m_letterWriteStyleLabel"))}, 12);
    m_fontComboBox = new QFontComboBox(page);
    m_fontComboBox->setObjectName(QStringLiteral("m_fontComboBox"));
    m_fontComboBox->setEditable(false);
    // Filtered so that focus and mouse presses can turn the box off and on; see eventFilter.
    m_fontComboBox->installEventFilter(this);
    m_fontSizeComboBox = new ComboBox(page);
    m_fontSizeComboBox->setObjectName(QStringLiteral("m_fontSizeComboBox"));
    // The sizes are the font database's standard point sizes, stored as text; loading and
    // restoring select one by matching that text.
    for (int size : QFontDatabase::standardSizes())
        m_fontSizeComboBox->addItem(QString::number(size));
    m_colorBtn = new QPushButton(page);
    m_colorBtn->setObjectName(QStringLiteral("m_colorBtn"));
    m_selectColorBtn = new QPushButton(page);
    m_selectColorBtn->setObjectName(QStringLiteral("m_selectColorBtn"));
    m_selectColorBtn->setText(QStringLiteral("\u25be"));   // a down arrow
    // Gives the swatch a colour before slotGetSettings sets the stored one.
    setColour(QStringLiteral("#000000"));
    m_restoreDefaultsBtn = new QPushButton(tr("Restore Defaults"), page);
    m_restoreDefaultsBtn->setObjectName(QStringLiteral("m_restoreDefaultsBtn"));
    m_restoreDefaultsBtn->setProperty("common", true);
    row(70, {w(label(tr("Font:"), "m_fontLabel")), 6, w(m_fontComboBox), 10, w(m_fontSizeComboBox), 10, w(m_colorBtn),
             w(m_selectColorBtn), 10, w(m_restoreDefaultsBtn)}, 12);
    row(50, {w(label(tr("Reply/forward:"), "m_replyOrFwLabel"))}, 18);
    m_isAutoRefer = check("m_isAutoRefer");
    m_AutoReferLabel = label(tr("Automatic reply reference the original message"), "m_AutoReferLabel");
    row(70, {w(m_isAutoRefer), w(m_AutoReferLabel)}, 18);
    row(50, {w(label(tr("Reply/forward prefix:"), "m_prefixLabel"))}, 18);
    m_chineseRbtn = radio("m_chineseRbtn");
    m_chinesePrefixLabel = label(tr("Reply/forward:"), "m_chinesePrefixLabel");
    m_englishRbtn = radio("m_englishRbtn");
    m_englishPreifxLabel = label(QStringLiteral("Re:/Fw:"), "m_englishPreifxLabel");
    row(70, {w(m_chineseRbtn), w(m_chinesePrefixLabel), 40, w(m_englishRbtn), w(m_englishPreifxLabel)}, 18);
    m_prefixGroup = new QButtonGroup(this);
    m_prefixGroup->addButton(m_chineseRbtn, 0);
    m_prefixGroup->addButton(m_englishRbtn, 1);
    row(50, {w(label(tr("Save:"), "m_saveLabel"))}, 12);
    m_isAtuoSaveDraft = check("m_isAtuoSaveDraft");
    m_saveDraftFirstLabel = label(tr("Every"), "m_saveDraftFirstLabel");
    m_spacingEdit = new QLineEdit(page);
    m_spacingEdit->setObjectName(QStringLiteral("m_spacingEdit"));
    // Accepts 1 to 99: one digit from 1 to 9 and at most one more digit, so 0 and leading zeros
    // cannot be typed. The field can still be empty, which slotSaveSettings skips.
    m_spacingEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[1-9]{1}[0-9]{0,1}")), m_spacingEdit));
    m_saveDraftSecondLabel = label(tr("minutes automatically save draft"), "m_saveDraftSecondLabel");
    row(70, {w(m_isAtuoSaveDraft), w(m_saveDraftFirstLabel), 6, w(m_spacingEdit), 6, w(m_saveDraftSecondLabel)}, 20);

    // Signature.
    m_accountComboBox = new ComboBox(page);
    m_accountComboBox->setObjectName(QStringLiteral("m_accountComboBox"));
    row(0, {w(label(tr("Signature:"), "m_signLabel")), 14, w(m_accountComboBox)}, 10);
    // Made without a parent; adding it to the frame's layout below gives it the frame as parent.
    m_signRichTextEdit = new QWebViewEdit(nullptr);
    m_signRichTextEdit->setObjectName(QStringLiteral("m_signRichTextEdit"));
    m_signRichTextEdit->setSignEdit();
    m_signRichTextEdit->setFixedHeight(300);
    {
        // A frame draws the editor's border (the editor paints no style sheet of its own).
        auto* frame = new QFrame(page);
        frame->setObjectName(QStringLiteral("m_signFrame"));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(1, 1, 1, 1);
        inner->addWidget(m_signRichTextEdit);
        auto* r = new QHBoxLayout;
        r->setContentsMargins(50, 0, 20, 0);
        r->addWidget(frame);
        column->addLayout(r);
        column->addSpacing(16);
    }
    m_isUseSign = check("m_isUseSign");
    m_useSignLabel = label(tr("To enable the signature"), "m_useSignLabel");
    row(50, {w(m_isUseSign), w(m_useSignLabel)}, 44);

    // Advanced: the client lock.
    m_isSetLockPwd = check("m_isSetLockPwd");
    m_isEnableLockPwdLabel = label(tr("Start the password lock to lock in the client"), "m_isEnableLockPwdLabel");
    m_changeLockPwdBtn = new QPushButton(tr("Change Lock Pwd"), page);
    m_changeLockPwdBtn->setObjectName(QStringLiteral("m_changeLockPwdBtn"));
    m_changeLockPwdBtn->setProperty("common", true);
    row(0, {w(label(tr("Advanced:"), "m_advancedLabel")), 15, w(m_isSetLockPwd), w(m_isEnableLockPwdLabel), 80,
            w(m_changeLockPwdBtn)}, 20);
    // The words the composer asks about before a mail goes out; the rows below keep the page's length.
    m_sensitiveWordsEdit = new QPlainTextEdit(page);
    m_sensitiveWordsEdit->setObjectName(QStringLiteral("m_sensitiveWordsEdit"));
    m_sensitiveWordsEdit->setFixedSize(360, 80);
    m_sensitiveWordsEdit->setPlaceholderText(tr("One word per line"));
    row(75, {w(label(tr("Sensitive words:"), "m_sensitiveWordsLabel")), 6, w(m_sensitiveWordsEdit)}, 370);
    column->addStretch();

    // Each of these labels acts as part of its control: eventFilter turns a press on the label
    // into a toggle or a check.
    for (QLabel* l : {m_setDefaultClientLabel, m_PowerBootLabel, m_popupRemindLabel, m_playSoundLabel, m_AutoReferLabel,
                      m_saveDraftFirstLabel, m_saveDraftSecondLabel, m_minimzieToTrayLabel, m_exitProgramLabel,
                      m_chinesePrefixLabel, m_englishPreifxLabel, m_useSignLabel, m_isEnableLockPwdLabel})
        l->installEventFilter(this);
}

void SysSettingDialog::followFocus()
{
    // Tab goes as the eye reads, in the order the controls were made: the section bar, the page from top
    // to bottom, then the dialog's OK, Apply and Cancel (made first, they follow the page's last control
    // as the chain comes round); Shift+Tab the other way. The signature editor is a stop like any field.
    // A tab typed into the word list would join two words: Tab moves on there too.
    m_sensitiveWordsEdit->setTabChangesFocus(true);
    // A stop reached with the keys comes into view, and the signature's frame shows where the keys go.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus anywhere inside the editor, including its inner widgets, counts as being in the
        // signature.
        const bool inSignature = now && m_signRichTextEdit->isAncestorOf(now);
        // The property is set only when it changes. unpolish and polish make the style sheet apply
        // the new "focused" value, which update() alone would not do.
        if (QWidget* frame = m_signRichTextEdit->parentWidget(); frame && frame->property("focused").toBool() != inSignature) {
            frame->setProperty("focused", inSignature);
            frame->style()->unpolish(frame);
            frame->style()->polish(frame);
            frame->update();
        }
        // The whole control, not only its caret (a field's text cursor lies at its top), with room for the
        // row above it (a section's heading).
        if (now && now->window() == this && m_scrollArea->widget()->isAncestorOf(now)) {
            // Example: a 200x30 field gets margins of 120 and 65 around its centre, so the whole
            // field and 50px above and below it come into view.
            const QPoint centre = now->mapTo(m_scrollArea->widget(), now->rect().center());
            m_scrollArea->ensureVisible(centre.x(), centre.y(), now->width() / 2 + 20, now->height() / 2 + 50);
        }
    });
    // Arrows on the section bar go from section to section, as its clicks do.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // Only when the bar has focus, as with the arrow keys, and the change did not come from
        // onScrolled. Clicks already go through tabBarClicked, and a change that follows scrolling
        // must not scroll again to the section's top.
        if (m_tabBar->hasFocus() && !m_followingScroll)
            onTabClicked(index);
    });
}

void SysSettingDialog::wire()
{
    connect(m_colorBtn, &QPushButton::clicked, this, &SysSettingDialog::slotSelectColor);
    connect(m_selectColorBtn, &QPushButton::clicked, this, &SysSettingDialog::slotSelectColor);
    connect(CustomColor::getInstance(), &CustomColor::sigSelectColor, this, &SysSettingDialog::onColourPicked);
    connect(m_restoreDefaultsBtn, &QPushButton::clicked, this, &SysSettingDialog::restoreFontDefaults);
    connect(m_isSetLockPwd, &QCheckBox::clicked, this, &SysSettingDialog::onLockBoxClicked);
    connect(m_changeLockPwdBtn, &QPushButton::clicked, this, &SysSettingDialog::onChangeLockPassword);
    connect(m_accountComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SysSettingDialog::slotGetSignContent);
    connect(m_isUseSign, &QCheckBox::clicked, this, &SysSettingDialog::onUseSignClicked);
    // The base dialog's buttons: OK stores and closes, Apply stores, Cancel closes.
    if (QPushButton* ok = button(QMessageBox::Ok)) {
        // All old receivers of clicked() are dropped first, so each button does only what is
        // connected here.
        disconnect(ok, SIGNAL(clicked()), nullptr, nullptr);
        connect(ok, &QPushButton::clicked, this, [this] {
            slotSaveSettings();
            // accept() then close(): close runs closeEvent, which deletes the shared instance.
            accept();
            close();
        });
    }
    if (QPushButton* cancel = button(QMessageBox::Cancel)) {
        disconnect(cancel, SIGNAL(clicked()), nullptr, nullptr);
        connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    }
    if (QPushButton* apply = button(QMessageBox::Apply)) {
        disconnect(apply, SIGNAL(clicked()), nullptr, nullptr);
        connect(apply, &QPushButton::clicked, this, &SysSettingDialog::slotSaveSettings);
    }
    connect(m_tabBar, &QTabBar::tabBarClicked, this, &SysSettingDialog::onTabClicked);
    // Scrolling moves the current tab through onScrolled.
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &SysSettingDialog::onScrolled);
}

bool SysSettingDialog::isDefaultClient()
{
    return DesktopIntegration::isDefaultClient();
}

bool SysSettingDialog::isPowerBoot()
{
    return DesktopIntegration::isPowerBoot(programPath());
}

bool SysSettingDialog::writeDefaultClient(bool on)
{
    // The handlers the program took the place of, given back when it withdraws.
    QString previous = SettingsReaders::previousMailHandlers();
    const bool written = DesktopIntegration::writeDefaultClient(on, programPath(), &previous);
    if (written)
        SettingsReaders::setPreviousMailHandlers(previous);
    return written;
}

bool SysSettingDialog::writePowerBoot(bool on)
{
    return DesktopIntegration::writePowerBoot(on, programPath());
}

void SysSettingDialog::onTabClicked(int index)
{
    // A negative value means the index has no section, and the scroll stays where it is.
    const int value = SysSettingRules::scrollForTab(index);
    if (value >= 0)
        m_scrollArea->verticalScrollBar()->setSliderPosition(value);
}

void SysSettingDialog::onScrolled(int value)
{
    // The picker was placed under the swatch's screen position, which the scroll moves, so
    // scrolling hides it.
    CustomColor* picker = CustomColor::getInstance();
    if (picker->isVisible())
        picker->hide();
    const int tab = SysSettingRules::tabForScroll(value);
    if (tab >= 0) {
        // The flag tells the currentChanged handler in followFocus that this change follows the
        // scroll, so it does not scroll back.
        m_followingScroll = true;
        m_tabBar->setCurrentIndex(tab);
        m_followingScroll = false;
    }
}

void SysSettingDialog::slotGetSettings()
{
    // These two boxes show the desktop's actual state, not the stored switches.
    m_isSetDefaultClient->setChecked(isDefaultClient());
    m_isPowerBoot->setChecked(isPowerBoot());

    // One stored flag drives both radios, so exactly one of them is checked.
    const bool exit = SettingsReaders::exitOnClose();
    m_minimzieToTray->setChecked(!exit);
    m_exitProgram->setChecked(exit);
    m_isPopupRemind->setChecked(SettingsReaders::popupRemind());
    m_isPlaySound->setChecked(SettingsReaders::playSound());
    m_fontComboBox->setCurrentFont(QFont(SettingsReaders::fontFamily()));
    // A stored size that is not in the list gives -1 from findText, which leaves no size selected.
    m_fontSizeComboBox->setCurrentIndex(m_fontSizeComboBox->findText(SettingsReaders::fontSize(), Qt::MatchExactly));
    setColour(SettingsReaders::fontColor());
    m_isAutoRefer->setChecked(SettingsReaders::autoRefer());
    const bool chinese = SettingsReaders::translatedPrefixes();
    m_chineseRbtn->setChecked(chinese);
    m_englishRbtn->setChecked(!chinese);
    m_isAtuoSaveDraft->setChecked(SettingsReaders::autoSaveDraft());
    m_spacingEdit->setText(QString::number(SettingsReaders::autoSaveMinutes()));
    const bool useSign = SettingsReaders::useSign();
    m_isUseSign->setChecked(useSign);

    // The account that refreshAccountCombo selected; with no accounts the id is 0.
    const QString stored = config()->getUserSignFromFile(selectedAccountId());
    // A stored signature that is empty or only spaces is replaced by the default one when
    // signatures are on, and by nothing when they are off.
    if (stored.trimmed().isEmpty())
        showSignature(useSign ? defaultSignature() : QString());
    else
        showSignature(stored);

    m_sensitiveWordsEdit->setPlainText(
        SettingsReaders::sensitiveWords().join(QLatin1Char('\n')));

    // The lock state comes from the account manager, not from the settings store.
    const bool locked = AccountMgr::Instance()->hasLockPassword();
    m_isSetLockPwd->setChecked(locked);
    m_changeLockPwdBtn->setEnabled(locked);
}

void SysSettingDialog::slotSaveSettings()
{
    // The stored switch is always written; the desktop is written only when the box differs from
    // its current state.
    setSwitchItem(SET_DEFAULT_MAIL_CLIENT, m_isSetDefaultClient->isChecked());
    // The desktop's files change only when the person changed a box: a save with a box left as it
    // was writes nothing outside the data root.
    if (m_isSetDefaultClient->isChecked() != isDefaultClient() && !writeDefaultClient(m_isSetDefaultClient->isChecked()))
        Messagebox::warning(tr("tips"), tr("The default mail program could not be set."));
    setSwitchItem(SET_POWER_BOOT, m_isPowerBoot->isChecked());
    if (m_isPowerBoot->isChecked() != isPowerBoot() && !writePowerBoot(m_isPowerBoot->isChecked()))
        Messagebox::warning(tr("tips"), tr("The start with the session could not be changed."));
    // Minimize to tray is stored as exit-on-close off.
    setSwitchItem(SET_EXIT_ON_CLOSE, m_exitProgram->isChecked());
    setSwitchItem(SET_POPUP_REMIND, m_isPopupRemind->isChecked());
    setSwitchItem(SET_PLAY_SOUND, m_isPlaySound->isChecked());
    SettingsReaders::setFontFamily(m_fontComboBox->currentFont().family());
    SettingsReaders::setFontSize(m_fontSizeComboBox->currentText());
    SettingsReaders::setFontColor(m_colorBtn->property("color").toString());
    setSwitchItem(SET_AUTO_REFER, m_isAutoRefer->isChecked());
    // With neither radio checked, the stored prefix choice is left as it was.
    if (m_chineseRbtn->isChecked() || m_englishRbtn->isChecked())
        SettingsReaders::setTranslatedPrefixes(m_chineseRbtn->isChecked());
    setSwitchItem(SET_AUTO_SAVE_DRAFT, m_isAtuoSaveDraft->isChecked());
    // An empty interval keeps the stored minutes.
    if (!m_spacingEdit->text().isEmpty())
        SettingsReaders::setAutoSaveMinutes(m_spacingEdit->text());

    const QString content = m_signRichTextEdit->getContent();
    const int id = selectedAccountId();
    // Only a non-empty signature for a listed account is saved, so clearing the editor does not
    // erase a stored signature.
    if (!content.isEmpty() && id != 0 && !m_accountComboBox->currentText().isEmpty()) {
        QString file;
        config()->saveUserSignToFile(id, content, file);
    }
    setSwitchItem(SET_USE_SIGN, m_isUseSign->isChecked());
    QStringList words;
    // Each word is trimmed, and lines that are blank after trimming are dropped.
    for (const QString& word : SensitiveWord::parseWordList(m_sensitiveWordsEdit->toPlainText())) {
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    }
    SettingsReaders::setSensitiveWords(words);
}

void SysSettingDialog::slotSelectColor()
{
    CustomColor* picker = CustomColor::getInstance();
    // Puts the picker's top-left corner at the swatch's bottom-left corner, in screen coordinates.
    picker->move(m_colorBtn->mapToGlobal(QPoint(0, m_colorBtn->height())));
    // Marks the request as this dialog's, so onColourPicked accepts only its own answer.
    picker->setBtnType(kColourButtonType);
    picker->showNormal();
    picker->activateWindow();
}

void SysSettingDialog::onColourPicked(int btnType)
{
    if (btnType != kColourButtonType)
        return;   // another user of the shared picker
    const QColor colour = CustomColor::getInstance()->getColor();
    // An invalid colour leaves the swatch as it was.
    if (colour.isValid())
        setColour(colour.name());
}

void SysSettingDialog::setColour(const QString& colour)
{
    // The colour is kept in the "color" property, which slotSaveSettings reads back; the style
    // sheet only paints it.
    m_colorBtn->setProperty("color", colour);
    m_colorBtn->setStyleSheet(QString::fromLatin1(kColourStyle).arg(colour));
}

void SysSettingDialog::restoreFontDefaults()
{
    // Sets the controls only; nothing is stored until OK or Apply.
    m_fontComboBox->setCurrentFont(QFont(SettingsReaders::fontFamilyValue(QString())));
    m_fontSizeComboBox->setCurrentIndex(m_fontSizeComboBox->findText(SettingsReaders::fontSizeValue(QString())));
    setColour(SettingsReaders::fontColorValue(QString()));
}

// ---- signature ---------------------------------------------------------------------------------

void SysSettingDialog::refreshAccountCombo()
{
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    // Clearing and then adding items fire currentIndexChanged, so slotGetSignContent can run here,
    // with id 0 while the combo is empty.
    m_accountComboBox->clear();
    if (accounts.empty())
        return;
    const int current = Singleton<IMailList>::instance()->currentMailAccountID();
    for (const MailAccount& account : accounts)
        m_accountComboBox->addItem(account.address, account.id);
    // With no current account, or one that is not in the list, the first account stays selected.
    if (current > 0) {
        const int index = m_accountComboBox->findData(current, Qt::UserRole);
        if (index >= 0)
            m_accountComboBox->setCurrentIndex(index);
    }
}

int SysSettingDialog::selectedAccountId() const
{
    // The account id is kept as each item's user data; 0 stands for an empty list.
    return m_accountComboBox->count() ? m_accountComboBox->currentData(Qt::UserRole).toInt() : 0;
}

QString SysSettingDialog::defaultSignature() const
{
    QString url;
    QString text;
    getAutoAppendSignInfo(url, text);
    // The default is built from the selected account's address and the url and text fetched just
    // above.
    return SysSettingRules::defaultSignature(m_accountComboBox->currentText(), url, text);
}

void SysSettingDialog::showSignature(const QString& html)
{
    m_signRichTextEdit->setSignHtml();
    if (!html.isEmpty())
        m_signRichTextEdit->insertHtml(html);
}

void SysSettingDialog::slotGetSignContent()
{
    // With signatures off, the editor is emptied whatever the account has stored.
    if (!m_isUseSign->isChecked()) {
        showSignature(QString());
        return;
    }
    const QString stored = config()->getUserSignFromFile(selectedAccountId());
    // Unlike slotGetSettings, only an empty stored text falls back to the default; one of only
    // spaces is shown as it is.
    showSignature(stored.isEmpty() ? defaultSignature() : stored);
}

void SysSettingDialog::onUseSignClicked(bool checked)
{
    // Unchecking leaves the editor's text alone; only checking fills it.
    if (!checked)
        return;
    // Order of sources: what the editor holds, then the stored signature, then the default.
    QString html = m_signRichTextEdit->getContent();
    if (html.isEmpty())
        html = config()->getUserSignFromFile(selectedAccountId());
    if (html.isEmpty())
        html = defaultSignature();
    m_signRichTextEdit->clear();
    m_signRichTextEdit->insertHtml(html);
}

// ---- client lock -------------------------------------------------------------------------------

void SysSettingDialog::onLockBoxClicked(bool checked)
{
    // These act at once: OK and Cancel do not touch the lock password.
    auto* dialog = new LockoutPwdDialog(checked ? LockoutPwdDialog::ModeSet : LockoutPwdDialog::ModeRemove, nullptr);
    const int result = dialog->exec();
    // exec() is modal, so the dialog is finished with when it returns and can be deleted at once.
    delete dialog;
    // Only a removal that was accepted gets a confirmation message.
    if (result == QDialog::Accepted && !checked)
        Messagebox::warning(tr("tips"), tr("Lock code has been removed"), QMessageBox::Ok, QMessageBox::Ok, nullptr);
    // A refused or cancelled dialog puts the box back: it shows what the engine holds. The other fields
    // keep what the person typed: nothing is saved before OK.
    const bool locked = AccountMgr::Instance()->hasLockPassword();
    m_isSetLockPwd->setChecked(locked);
    m_changeLockPwdBtn->setEnabled(locked);
}

void SysSettingDialog::onChangeLockPassword()
{
    auto* dialog = new LockoutPwdDialog(LockoutPwdDialog::ModeChange, nullptr);
    dialog->exec();
    delete dialog;
}

// ---- events ------------------------------------------------------------------------------------

bool SysSettingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel on the bar is swallowed; sections change only by click, key or scroll.
    if (watched == m_tabBar && event->type() == QEvent::Wheel)
        return true;
    // The bar stands upright: Up and Down go from section to section (Left and Right do so as in any bar).
    if (watched == m_tabBar && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Up gives -1 and Down +1. Any other key gives 0 and goes on to the bar's own handling.
        const int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
        if (step != 0 && key->modifiers() == Qt::NoModifier) {
            const int index = m_tabBar->currentIndex() + step;
            // At the first or last section the key is still consumed, so nothing else acts on it.
            if (index >= 0 && index < m_tabBar->count())
                m_tabBar->setCurrentIndex(index);
            return true;
        }
    }
    if (watched == m_fontComboBox) {
        // Reached with Tab or Shift+Tab it stays: the arrow keys pick the font there.
        const bool byKey = event->type() == QEvent::FocusIn
                           && (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason
                               || static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason);
        // A focus that is neither Tab nor Shift+Tab disables the box; a mouse press enables it
        // again.
        if (event->type() == QEvent::FocusIn && !byKey)
            m_fontComboBox->setEnabled(false);
        else if (event->type() == QEvent::MouseButtonPress)
            m_fontComboBox->setEnabled(true);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    // Labels that toggle a plain checkbox; both halves of the save-draft sentence toggle the same
    // box.
    const QMap<QObject*, QCheckBox*> toggles = {
        {m_setDefaultClientLabel, m_isSetDefaultClient}, {m_PowerBootLabel, m_isPowerBoot},
        {m_popupRemindLabel, m_isPopupRemind},           {m_playSoundLabel, m_isPlaySound},
        {m_AutoReferLabel, m_isAutoRefer},               {m_saveDraftFirstLabel, m_isAtuoSaveDraft},
        {m_saveDraftSecondLabel, m_isAtuoSaveDraft},
    };
    const QMap<QObject*, QRadioButton*> radios = {
        {m_minimzieToTrayLabel, m_minimzieToTray}, {m_exitProgramLabel, m_exitProgram},
        {m_chinesePrefixLabel, m_chineseRbtn},     {m_englishPreifxLabel, m_englishRbtn},
    };
    if (QCheckBox* box = toggles.value(watched)) {
        // toggle() does not emit clicked, which is why the boxes with a clicked handler are
        // handled further down.
        box->toggle();
        return true;
    }
    if (QRadioButton* radio = radios.value(watched)) {
        radio->setChecked(true);
        return true;
    }
    if (watched == m_useSignLabel || watched == m_isEnableLockPwdLabel) {
        // As a click on the box: its handler runs with the new state.
        QCheckBox* box = watched == m_useSignLabel ? m_isUseSign : m_isSetLockPwd;
        box->toggle();
        // toggle() alone would not run onUseSignClicked or onLockBoxClicked, which listen to
        // clicked.
        emit box->clicked(box->isChecked());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SysSettingDialog::closeEvent(QCloseEvent* event)
{
    // Only the shared instance is torn down here. Its pointer is cleared before deleteLater, so
    // instance() never returns a dialog that is about to be deleted.
    if (s_instance == this) {
        event->accept();
        // The shared picker outlives the dialog; dropping the connection and hiding it stops its
        // picks from reaching this dialog.
        disconnect(CustomColor::getInstance(), &CustomColor::sigSelectColor, this, nullptr);
        CustomColor::getInstance()->hide();
        s_instance = nullptr;
        deleteLater();
        return;
    }
    // Any other instance closes the base dialog's way.
    Dialog::closeEvent(event);
}
