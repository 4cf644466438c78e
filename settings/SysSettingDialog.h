#pragma once
// The program-wide settings window: one scrolling page in four sections (program behaviour, writing
// style, signatures, the client lock) with a tab bar on the left that jumps between the sections and
// follows the scroll position. The widgets are the working copy between loading and OK or Apply.
#include "gantry/Dialog.h"

class ComboBox;
class CustomTabStyle;
class QButtonGroup;
class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QPlainTextEdit;
class QTabBar;
class QWebViewEdit;

class SysSettingDialog : public Dialog {
    Q_OBJECT
public:
    // The one dialog: created without a parent on the first call, refreshed and reloaded on every call.
    static SysSettingDialog* instance();
    static SysSettingDialog* existingInstance() { return s_instance; }
    static void closeInstance();

    explicit SysSettingDialog(QWidget* parent = nullptr);
    ~SysSettingDialog() override;

    // Default mail program and start with the session (the desktop's files are the truth).
    static bool isDefaultClient();
    static bool isPowerBoot();
    static bool writeDefaultClient(bool on);
    static bool writePowerBoot(bool on);

    // The signature section.
    void refreshAccountCombo();
    QString defaultSignature() const;
    int selectedAccountId() const;

    QTabBar* tabBar() const { return m_tabBar; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

public slots:
    void slotGetSignContent();
    void slotGetSettings();
    void slotSelectColor();
    void slotSaveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPage(QWidget* page);
    void wire();
    void followFocus();
    void onTabClicked(int index);
    void onScrolled(int value);
    void onColourPicked(int btnType);
    void restoreFontDefaults();
    void setColour(const QString& colour);
    void onUseSignClicked(bool checked);
    void onLockBoxClicked(bool checked);
    void onChangeLockPassword();
    void showSignature(const QString& html);

    static SysSettingDialog* s_instance;

    QTabBar* m_tabBar = nullptr;
    CustomTabStyle* m_tabStyle = nullptr;
    QScrollArea* m_scrollArea = nullptr;

    QCheckBox* m_isSetDefaultClient = nullptr;
    QLabel* m_setDefaultClientLabel = nullptr;
    QCheckBox* m_isPowerBoot = nullptr;
    QLabel* m_PowerBootLabel = nullptr;
    QRadioButton* m_minimzieToTray = nullptr;
    QLabel* m_minimzieToTrayLabel = nullptr;
    QRadioButton* m_exitProgram = nullptr;
    QLabel* m_exitProgramLabel = nullptr;
    QCheckBox* m_isPopupRemind = nullptr;
    QLabel* m_popupRemindLabel = nullptr;
    QCheckBox* m_isPlaySound = nullptr;
    QLabel* m_playSoundLabel = nullptr;

    QFontComboBox* m_fontComboBox = nullptr;
    ComboBox* m_fontSizeComboBox = nullptr;
    QPushButton* m_colorBtn = nullptr;
    QPushButton* m_selectColorBtn = nullptr;
    QPushButton* m_restoreDefaultsBtn = nullptr;
    QCheckBox* m_isAutoRefer = nullptr;
    QLabel* m_AutoReferLabel = nullptr;
    QRadioButton* m_chineseRbtn = nullptr;
    QLabel* m_chinesePrefixLabel = nullptr;
    QRadioButton* m_englishRbtn = nullptr;
    QLabel* m_englishPreifxLabel = nullptr;
    QCheckBox* m_isAtuoSaveDraft = nullptr;
    QLabel* m_saveDraftFirstLabel = nullptr;
    QLineEdit* m_spacingEdit = nullptr;
    QLabel* m_saveDraftSecondLabel = nullptr;

    ComboBox* m_accountComboBox = nullptr;
    QWebViewEdit* m_signRichTextEdit = nullptr;
    QCheckBox* m_isUseSign = nullptr;
    QLabel* m_useSignLabel = nullptr;

    QCheckBox* m_isSetLockPwd = nullptr;
    QLabel* m_isEnableLockPwdLabel = nullptr;
    QPushButton* m_changeLockPwdBtn = nullptr;
    QPlainTextEdit* m_sensitiveWordsEdit = nullptr;

    QButtonGroup* m_closeGroup = nullptr;
    QButtonGroup* m_prefixGroup = nullptr;
    bool m_followingScroll = false;   // the section bar follows the page: no jump back to the section's top
};
