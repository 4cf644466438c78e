#include "SettingsReaders.h"

#include "AccountMgr.h"
#include "tessel/SensitiveWord.h"
#include "tessel/Singleton.h"

#include <QRegularExpression>
#include <QStringList>

namespace SettingsReaders {

namespace {
CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

QString item(SET_ITEM id)
{
    return config()->get(id);
}

QString key(const char* name)
{
    return config()->get(QString::fromLatin1(name));
}

bool setKey(const char* name, const QString& value)
{
    return config()->set(QString::fromLatin1(name), value);
}

// A positive decimal number, else 0.
qint64 positiveNumber(const QString& value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok, 10);
    return ok && n > 0 ? n : 0;
}
}

QStringList storeKeys()
{
    QStringList keys;
    for (const char* k : {KEY_IS_LOCK, KEY_LAST_MAIL_LIST_WIDTH, KEY_LAST_MAIL_LIST_HEIGHT, KEY_MAIL_PREVIEW,
                          KEY_MAIL_LIST_VIEW, KEY_ADDRESS_LIST_VIEW, KEY_CURRENT_FOLDER, KEY_NO_REMIND,
                          KEY_NO_REMIND_AGAIN, KEY_POS_AND_SIZE, KEY_REMOTE_PICTURE_SENDERS, KEY_MAIN_WINDOW_GEOMETRY,
                          KEY_MAIN_WINDOW_MAXIMIZED, KEY_READER_GEOMETRY, KEY_JAVASCRIPT_ENABLED,
                          KEY_DOMAIN_COMBO_EDITABLE, KEY_SERVICE_MAIL_DOMAIN, KEY_OPERATOR_MAIL_DOMAIN,
                          KEY_UDISK_FILTER_ACCOUNT, KEY_PASSWORD_RESET_URL, KEY_UDISK_HELP_URL, KEY_SENSITIVE_WORDS,
                          KEY_PREVIOUS_MAIL_HANDLERS})
        keys << QString::fromLatin1(k);
    return keys;
}

bool switchValue(const QString& value, bool whenEmpty)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return whenEmpty;
    return !(v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0"));
}

QString switchText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString textValue(const QString& value, const QString& whenEmpty)
{
    const QString v = value.trimmed();
    return v.isEmpty() ? whenEmpty : v;
}

QString fontFamilyValue(const QString& value)
{
    return textValue(value, QStringLiteral("DejaVu Sans"));
}

QString fontSizeValue(const QString& value)
{
    const qint64 n = positiveNumber(value);
    return n > 0 && n < 200 ? QString::number(n) : QStringLiteral("12");
}

QString fontColorValue(const QString& value)
{
    const QString v = value.trimmed();
    // Only the #rrggbb form: the value goes into style sheets and HTML.
    static const QRegularExpression rgb(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (rgb.match(v).hasMatch())
        return v.toLower();
    return QStringLiteral("#000000");
}

bool translatedPrefixesValue(const QString& value)
{
    return value.trimmed() == QLatin1String(LANGUAGE_CHINESE);
}

int autoSaveMinutesValue(const QString& value)
{
    const qint64 n = positiveNumber(value);
    return n >= 1 && n <= 99 ? int(n) : 5;
}

qint64 maxMailSizeValue(const QString& value)
{
    const qint64 n = positiveNumber(value);
    return (n > 0 && n < (qint64(1) << 40) ? n : 50) * 1048576;
}

bool olderMailAsksUserValue(const QString& threshold, int waiting)
{
    return positiveNumber(threshold) < waiting;
}

int paneSizeValue(const QString& value, int whenUnset)
{
    const qint64 n = positiveNumber(value);
    return n > 0 && n < 100000 ? int(n) : whenUnset;
}

std::optional<int> currentFolderValue(const QString& value)
{
    bool ok = false;
    const int id = value.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

bool noRemindValue(const QString& value)
{
    return value.trimmed().toInt(nullptr, 10) != 0;
}

QRect composerGeometryValue(const QString& value)
{
    const QStringList parts = value.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRect();
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

QString composerGeometryText(const QRect& rect)
{
    return QStringLiteral("%1;%2;%3;%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect mainWindowGeometryValue(const QString& value)
{
    const QStringList p = value.split(QLatin1Char(','));
    if (p.size() != 4)
        return QRect();
    return QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
}

namespace {
// The form a sender is listed in; empty when the text is no single address.
QString senderKey(const QString& address)
{
    const QString a = address.trimmed().toLower();
    static const QRegularExpression bad(QStringLiteral("[\\s;]"));
    if (a.isEmpty() || !a.contains(QLatin1Char('@')) || a.contains(bad))
        return QString();
    return a;
}
}

bool senderListHas(const QString& value, const QString& address)
{
    const QString key = senderKey(address);
    if (key.isEmpty())
        return false;
    for (const QString& entry : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (entry.trimmed().toLower() == key)
            return true;
    }
    return false;
}

QString senderListWith(const QString& value, const QString& address)
{
    const QString key = senderKey(address);
    if (key.isEmpty() || senderListHas(value, key))
        return value;
    const QString list = value.trimmed();
    return list.isEmpty() || list.endsWith(QLatin1Char(';')) ? list + key : list + QLatin1Char(';') + key;
}

// ---- readers and writers ---------------------------------------------------------------------

bool exitOnClose() { return switchValue(item(SET_EXIT_ON_CLOSE), false); }
bool popupRemind() { return switchValue(item(SET_POPUP_REMIND), true); }
bool playSound() { return switchValue(item(SET_PLAY_SOUND), true); }
QString fontFamily() { return fontFamilyValue(item(SET_FONT_FAMILY)); }
QString fontSize() { return fontSizeValue(item(SET_FONT_SIZE)); }
QString fontColor() { return fontColorValue(item(SET_FONT_COLOR)); }
bool setFontFamily(const QString& family) { return config()->set(SET_FONT_FAMILY, family); }
bool setFontSize(const QString& size) { return config()->set(SET_FONT_SIZE, size); }
bool setFontColor(const QString& color) { return config()->set(SET_FONT_COLOR, color); }
bool autoRefer() { return switchValue(item(SET_AUTO_REFER), true); }
QString prefixLanguage() { return item(SET_REPLY_PREFIX_LANGUAGE); }
bool translatedPrefixes() { return translatedPrefixesValue(prefixLanguage()); }

bool setTranslatedPrefixes(bool chinese)
{
    return config()->set(SET_REPLY_PREFIX_LANGUAGE, QLatin1String(chinese ? LANGUAGE_CHINESE : LANGUAGE_ENGLISH));
}

bool autoSaveDraft() { return switchValue(item(SET_AUTO_SAVE_DRAFT), true); }
int autoSaveMinutes() { return autoSaveMinutesValue(item(SET_AUTO_SAVE_MINUTES)); }
bool setAutoSaveMinutes(const QString& minutes) { return config()->set(SET_AUTO_SAVE_MINUTES, minutes); }
bool useSign() { return switchValue(item(SET_USE_SIGN), true); }
QString version() { return item(SET_VERSION); }
QString copyright() { return item(SET_COPYRIGHT); }

qint64 maxMailSize()
{
    const QString value = item(SET_MAX_MAIL_SIZE);
    if (value.trimmed().isEmpty())
        config()->set(SET_MAX_MAIL_SIZE, QStringLiteral("50"));
    return maxMailSizeValue(value);
}

bool olderMailAsksUser(int waiting) { return olderMailAsksUserValue(item(SET_HISTORY_ASK_THRESHOLD), waiting); }

bool clientLocked()
{
    if (!switchValue(key(KEY_IS_LOCK), false))
        return false;
    AccountMgr* accounts = AccountMgr::Instance();
    return accounts && accounts->hasLockPassword();
}

bool setClientLocked(bool locked) { return setKey(KEY_IS_LOCK, switchText(locked)); }
int mailListWidth() { return paneSizeValue(key(KEY_LAST_MAIL_LIST_WIDTH), 284); }
int mailListHeight() { return paneSizeValue(key(KEY_LAST_MAIL_LIST_HEIGHT), 220); }
bool setMailListWidth(int width) { return setKey(KEY_LAST_MAIL_LIST_WIDTH, QString::number(width)); }
bool setMailListHeight(int height) { return setKey(KEY_LAST_MAIL_LIST_HEIGHT, QString::number(height)); }
bool previewShown() { return switchValue(key(KEY_MAIL_PREVIEW), true); }
bool setPreviewShown(bool shown) { return setKey(KEY_MAIL_PREVIEW, switchText(shown)); }
bool listAboveReader() { return switchValue(key(KEY_MAIL_LIST_VIEW), false); }
bool setListAboveReader(bool above) { return setKey(KEY_MAIL_LIST_VIEW, switchText(above)); }
bool addressBookVertical() { return switchValue(key(KEY_ADDRESS_LIST_VIEW), false); }
bool setAddressBookVertical(bool vertical) { return setKey(KEY_ADDRESS_LIST_VIEW, switchText(vertical)); }
std::optional<int> currentFolder() { return currentFolderValue(key(KEY_CURRENT_FOLDER)); }
bool setCurrentFolder(int folderId) { return setKey(KEY_CURRENT_FOLDER, QString::number(folderId)); }
bool sendFailedWithoutAsking() { return noRemindValue(key(KEY_NO_REMIND)); }

bool setSendFailedWithoutAsking(bool on)
{
    return setKey(KEY_NO_REMIND, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool skipSendConfirmation() { return switchValue(key(KEY_NO_REMIND_AGAIN), false); }
bool setSkipSendConfirmation(bool skip) { return setKey(KEY_NO_REMIND_AGAIN, switchText(skip)); }
QRect composerGeometry() { return composerGeometryValue(key(KEY_POS_AND_SIZE)); }
bool setComposerGeometry(const QRect& rect) { return setKey(KEY_POS_AND_SIZE, composerGeometryText(rect)); }
QRect readerGeometry() { return composerGeometryValue(key(KEY_READER_GEOMETRY)); }
bool setReaderGeometry(const QRect& rect) { return setKey(KEY_READER_GEOMETRY, composerGeometryText(rect)); }
QRect mainWindowGeometry() { return mainWindowGeometryValue(key(KEY_MAIN_WINDOW_GEOMETRY)); }

bool setMainWindowGeometry(const QRect& r)
{
    return setKey(KEY_MAIN_WINDOW_GEOMETRY,
                  QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}

bool mainWindowMaximized() { return switchValue(key(KEY_MAIN_WINDOW_MAXIMIZED), false); }
bool setMainWindowMaximized(bool maximized) { return setKey(KEY_MAIN_WINDOW_MAXIMIZED, switchText(maximized)); }

bool remotePicturesTrusted(const QString& address)
{
    return senderListHas(key(KEY_REMOTE_PICTURE_SENDERS), address);
}

bool trustRemotePictures(const QString& address)
{
    const QString before = key(KEY_REMOTE_PICTURE_SENDERS);
    const QString after = senderListWith(before, address);
    if (after == before)
        return senderListHas(before, address);
    return setKey(KEY_REMOTE_PICTURE_SENDERS, after);
}

bool javascriptEnabled() { return switchValue(key(KEY_JAVASCRIPT_ENABLED), false); }
bool domainComboBoxEditable() { return switchValue(key(KEY_DOMAIN_COMBO_EDITABLE), true); }
QString serviceMailDomain() { return key(KEY_SERVICE_MAIL_DOMAIN).trimmed(); }
QString operatorMailDomain() { return key(KEY_OPERATOR_MAIL_DOMAIN).trimmed(); }
bool setUDiskFilterAccount(const QString& value) { return setKey(KEY_UDISK_FILTER_ACCOUNT, value); }
QString passwordResetUrl() { return key(KEY_PASSWORD_RESET_URL).trimmed(); }
QString udiskHelpUrl() { return key(KEY_UDISK_HELP_URL).trimmed(); }
QStringList sensitiveWords() { return SensitiveWord::parseWordList(key(KEY_SENSITIVE_WORDS)); }
bool setSensitiveWords(const QStringList& words) { return setKey(KEY_SENSITIVE_WORDS, words.join(QLatin1Char('\n'))); }
QString previousMailHandlers() { return key(KEY_PREVIOUS_MAIL_HANDLERS); }
bool setPreviousMailHandlers(const QString& handlers) { return setKey(KEY_PREVIOUS_MAIL_HANDLERS, handlers); }

bool setSwitch(SET_ITEM id, bool on)
{
    return config()->set(id, switchText(on));
}

} // namespace SettingsReaders
