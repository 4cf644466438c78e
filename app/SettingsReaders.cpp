/*
 * Holds one parsing rule per reader of a stored option. Most functions map an empty text to a
 * default and otherwise either compare exactly against "false", read the text as a QVariant bool,
 * or parse a decimal number. The numeric readers rely on QString::toInt giving 0 for text that is
 * not a number.
 */
#include "SettingsReaders.h"

#include <QCoreApplication>

namespace SettingsReaders {

namespace {
const QString kFalse = QStringLiteral("false");
const char* const kYaHei = "DejaVu Sans";

bool emptyMeansOn(const QString& value)
{
    // Empty gives true; any other text is read as a QVariant bool.
    return value.isEmpty() ? true : valueAsBool(value);
}
}

bool valueAsBool(const QString& value)
{
    return QVariant(value).toBool();
}

bool mainWindowQuitsOnClose(const QString& value)
{
    // " " hides to the tray, while "0" and "False" quit, since only the exact word "false" and
    // blank text count.
    return !(value == kFalse || value.trimmed().isEmpty());
}

bool settingsDialogExitOnClose(const QString& value)
{
    return value.isEmpty() ? false : valueAsBool(value);
}

bool popupShowsNewMail(const QString& value)
{
    // The comparison is case-sensitive: "False" and "0" still show the popup.
    return value != kFalse;
}

bool settingsDialogPopupRemind(const QString& value)
{
    return emptyMeansOn(value);
}

bool popupPlaysSound(const QString& value)
{
    return value != kFalse;
}

bool settingsDialogPlaySound(const QString& value)
{
    return emptyMeansOn(value);
}

QString composerFontFamily(const QString& value)
{
    // The default goes through the "MailWriter" translation context, so a translation can replace
    // the family name.
    return value.isEmpty() ? QCoreApplication::translate("MailWriter", kYaHei) : value;
}

QString settingsDialogFontFamily(const QString& value)
{
    return value.isEmpty() ? QString::fromLatin1(kYaHei) : value;
}

QString composerFontSize(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("12") : value;
}

QString settingsDialogFontSize(const QString& value, const QString& defaultEntry)
{
    return value.isEmpty() ? defaultEntry : value;
}

QString composerFontColor(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("#000000") : value;
}

QString settingsDialogFontColor(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("#000000") : value;
}

bool composerAutoRefer(const QString& value)
{
    return valueAsBool(value.isEmpty() ? QStringLiteral("true") : value);
}

bool settingsDialogAutoRefer(const QString& value)
{
    return emptyMeansOn(value);
}

bool composerUsesTranslatedPrefixes(const QString& value)
{
    return value == QLatin1String("Chinese");
}

bool settingsDialogChineseChecked(const QString& value)
{
    return value == QLatin1String("Chinese");
}

bool composerAutoSaveDraft(const QString& value)
{
    return valueAsBool(value.isEmpty() ? QStringLiteral("true") : value);
}

bool settingsDialogAutoSaveDraft(const QString& value)
{
    return emptyMeansOn(value);
}

int composerAutoSaveIntervalMs(const QString& value)
{
    const QString minutes = value.isEmpty() ? QStringLiteral("5") : value;
    // "10" gives 600000 ms; text that is not a number gives 0.
    return minutes.toInt(nullptr, 10) * 60000;
}

QString settingsDialogAutoSaveMinutes(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("5") : value;
}

bool composerUseSign(const QString& value)
{
    return valueAsBool(value.isEmpty() ? QStringLiteral("true") : value);
}

bool settingsDialogUseSign(const QString& value)
{
    return emptyMeansOn(value);
}

MailSizeLimit composerMaxMailSize(const QString& value)
{
    MailSizeLimit limit;
    if (value.isEmpty()) {
        // 50 × 1048576 bytes.
        limit.bytes = 52428800;
        limit.writeBackDefault = true;
    } else {
        // Widened before multiplying, so 4096 MB gives 4294967296 bytes without int overflow; text
        // that is not a number gives 0 bytes.
        limit.bytes = static_cast<qint64>(value.toInt(nullptr, 10)) * 1048576;
    }
    return limit;
}

bool olderMailAsksUser(const QString& value, int waiting)
{
    // With "100" stored, 150 waiting mails ask and 80 do not; an empty text reads as 0, so any
    // positive count asks.
    return value.toInt(nullptr, 10) < waiting;
}

bool clientIsLocked(const QString& value)
{
    return !(value == kFalse || value.isEmpty());
}

int mailListPaneWidth(const QString& value)
{
    const int w = value.toInt(nullptr, 10);
    // Text that is not a number also parses to 0 and gets 284.
    return w == 0 ? 284 : w;
}

int mailListPaneHeight(const QString& value)
{
    const int h = value.toInt(nullptr, 10);
    return h == 0 ? 220 : h;
}

std::optional<int> savedCurrentFolderId(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    // A non-empty text that is not a number gives folder id 0, not nullopt.
    return value.toInt(nullptr, 10);
}

bool toolBarOnlyList(const QString& value)
{
    return value == kFalse;
}

bool toolBarUpDownLayout(const QString& value)
{
    return !(value == kFalse || value.isEmpty());
}

bool addressBookLayout(const QString& value)
{
    return !(value == kFalse || value.isEmpty());
}

bool sendFailedMailWithoutAsking(const QString& value)
{
    // "abc" parses to 0 and keeps the dialog.
    return value.toInt(nullptr, 10) != 0;
}

bool composerSkipsSendConfirmation(const QString& value)
{
    return valueAsBool(value);
}

std::optional<QRect> composerGeometry(const QString& value, const QRect& screen)
{
    // Empty parts are skipped, so "600;800;;10;20" still gives four numbers.
    const QStringList parts = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts.at(i).toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    // "600;800;10;20" gives x 20, y 10, 800 wide and 600 high.
    const QRect rect(n[3], n[2], n[1], n[0]);   // stored as height;width;top;left
    // The whole rectangle must lie inside the screen; a window partly off it is rejected.
    if (!screen.contains(rect))
        return std::nullopt;
    return rect;
}

QString composerGeometryText(const QRect& geometry)
{
    // Writes in the same height;width;top;left order that composerGeometry reads.
    return QStringLiteral("%1;%2;%3;%4").arg(geometry.height()).arg(geometry.width()).arg(geometry.top()).arg(geometry.left());
}

bool startupSkipsUpdateCheck(const QVariant& bInstall)
{
    return bInstall.toBool();
}

QString acclistValue(const QStringList& addresses)
{
    return addresses.join(QLatin1Char(','));
}

} // namespace SettingsReaders
