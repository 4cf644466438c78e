#pragma once
// The user's settings, kept in the engine's store: numeric items and string keys, text values,
// empty when never written. SettingsReaders holds the one reader (with its default) of each.
#include <QHash>
#include <QMutex>
#include <QRect>
#include <QString>

enum SET_ITEM {
    SET_DEFAULT_MAIL_CLIENT = 0,
    SET_POWER_BOOT = 1,
    SET_EXIT_ON_CLOSE = 2,
    SET_POPUP_REMIND = 3,
    SET_PLAY_SOUND = 4,
    SET_FONT_FAMILY = 5,
    SET_FONT_SIZE = 6,
    SET_FONT_COLOR = 7,
    SET_AUTO_REFER = 8,
    SET_REPLY_PREFIX_LANGUAGE = 9,
    SET_AUTO_SAVE_DRAFT = 10,
    SET_AUTO_SAVE_MINUTES = 11,
    SET_USE_SIGN = 20,
    SET_VERSION = 25,
    SET_COPYRIGHT = 26,
    SET_MAX_MAIL_SIZE = 27,
    SET_HISTORY_ASK_THRESHOLD = 28
};

class CConfigMgr {
public:
    QString get(SET_ITEM id);
    bool set(SET_ITEM id, const QString& value);
    QString get(const QString& key);
    bool set(const QString& key, const QString& value);

    QRect mainWindowGeometry();
    void setMainWindowGeometry(const QRect& rect);
    bool isMainWindowMaximized();
    void setMainWindowMaximized(bool maximized);
    // Script in mail runs only where the user turned it on ("javascriptEnabled", default off).
    bool isJavascriptEnabled();
    // Whether the account dialogs offer manual server settings ("domainComboBoxEditable", default on).
    bool isDomainComboBoxEditable();

    // The account's signature HTML; empty when none.
    QString getUserSignFromFile(int accountId);
    // Stores the signature; out receives the file it was written to. False when it could not be written.
    bool saveUserSignToFile(int accountId, QString html, QString& out);

private:
    static QString itemKey(int id) { return QStringLiteral("item/%1").arg(id); }
    QMutex m_mutex;
    QHash<QString, QString> m_cache;
};
