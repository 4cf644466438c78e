/*
 * Registers the program with the desktop following the XDG conventions. It writes an application
 * entry and lists it in mimeapps.list as the default handler for mail files and mailto links. It
 * also writes or removes an autostart entry. Paths follow the XDG base folders and fall back to
 * ~/.config and ~/.local/share. The text helpers read and rewrite desktop-entry style files line
 * by line, changing only the one key they edit, so the rest of the user's file stays as it was.
 */
#include "DesktopIntegration.h"

#include "tessel/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DesktopIntegration {

namespace {
const char* const kDefaultGroup = "Default Applications";
const char* const kAddedGroup = "Added Associations";
const char* const kEntryGroup = "Desktop Entry";

QString envPath(const char* name, const QString& fallback)
{
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    // XDG base folders must be absolute: a relative value counts as unset.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

QString readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty text, which callers treat like a file with no
    // entries.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folder first. QSaveFile writes to a temporary file and replaces the target
// only on commit(), so a failed write leaves any earlier file as it was.
bool writeFile(const QString& path, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        LOG_ERROR(0, "desktop integration: folder of %s not created", qPrintable(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        LOG_ERROR(0, "desktop integration: %s not written: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QString groupHeader(const QString& group)
{
    return QLatin1Char('[') + group + QLatin1Char(']');
}

// The value of key in group of a desktop-entry style text; null when absent.
QString entryValue(const QString& text, const QString& group, const QString& key)
{
    // current holds the last group header seen, and keys count only while it equals the wanted
    // group, so the same key under another group is ignored. The first match wins, and a line
    // whose '=' comes first (an empty key name) is skipped.
    QString current;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            current = line;
            continue;
        }
        if (current != groupHeader(group) || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Equal strings match at once. Otherwise both paths are resolved through links and must name the
// same existing file; a path that does not exist has an empty canonical path and never matches.
bool sameProgram(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString applicationEntry(const QString& program)
{
    // The %u field code lets the desktop pass a file or a mailto link to the program. MimeType
    // offers the program for both mail files and mailto, and the program path comes quoted from
    // execArgument().
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zedo Mail\n"
                          "Comment=Read and write e-mail\n"
                          "Exec=%1 %u\n"
                          "Icon=mail-client\n"
                          "Terminal=false\n"
                          "Categories=Network;Email;\n"
                          "MimeType=message/rfc822;x-scheme-handler/mailto;\n")
        .arg(execArgument(program));
}

QString autostartEntry(const QString& program)
{
    // Started at login with -autoRun. This entry carries no Icon or MimeType; isPowerBoot() reads
    // back its Exec and its enabled key.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zedo Mail\n"
                          "Exec=%1 -autoRun\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program));
}
}

QString configHome()
{
    return envPath("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QString dataHome()
{
    return envPath("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString mimeappsPath()
{
    return configHome() + QStringLiteral("/mimeapps.list");
}

QString applicationEntryPath()
{
    return dataHome() + QStringLiteral("/applications/") + QLatin1String(kDesktopFileName);
}

QString autostartEntryPath()
{
    return configHome() + QStringLiteral("/autostart/") + QLatin1String(kDesktopFileName);
}

QString execArgument(const QString& program)
{
    // Inside quotes the Exec syntax escapes " ` $ \ with a backslash and a literal % as %%; the
    // desktop-entry string type then doubles every backslash once more.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Worked example: /opt/a b$c becomes "/opt/a b\$c" after quoting, then "/opt/a b\\$c" once
    // backslashes are doubled; execProgram() turns this back into /opt/a b$c.
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

QString execProgram(const QString& exec)
{
    // First the string type's escapes.
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            value += n == QLatin1Char('s') ? QLatin1Char(' ')
                     : n == QLatin1Char('t') ? QLatin1Char('\t')
                     : n == QLatin1Char('n') ? QLatin1Char('\n')
                                              : n;
        } else {
            value += exec[i];
        }
    }
    value = value.trimmed();
    QString program;
    // A quoted program ends at the next unescaped quote, and a backslash drops itself and keeps
    // the character after it. An unquoted program is everything before the first space, so an
    // unquoted path that contains a space is cut there.
    if (value.startsWith(QLatin1Char('"'))) {
        int i = 1;
        for (; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            program += value[i];
        }
        if (i >= value.size())
            return QString();   // no closing quote
    } else {
        program = value.section(QLatin1Char(' '), 0, 0);
    }
    // %% turns back into % only at the end, after the quote layer has been undone.
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

// Splits a value such as "a.desktop;b.desktop;" into its entries in order, trimmed, with empty
// entries dropped; an absent key gives an empty list.
QStringList handlers(const QString& mimeappsText, const QString& group, const QString& mimeType)
{
    const QString value = entryValue(mimeappsText, group, mimeType);
    QStringList list;
    for (const QString& part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    }
    return list;
}

QString withHandler(const QString& mimeappsText, const QString& group, const QString& mimeType,
                    const QString& desktopFile, bool on)
{
    // Works on lines and drops the empty last piece that a trailing newline leaves; the newline is
    // added back when the lines are joined.
    QStringList lines = mimeappsText.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList list = handlers(mimeappsText, group, mimeType);
    // All copies of the desktop file are removed first, then it is put in front when on. For
    // example, "b.desktop;ours.desktop;" with on gives "ours.desktop;b.desktop;". An empty list
    // deletes the key line.
    list.removeAll(desktopFile);
    if (on)
        list.prepend(desktopFile);
    const QString newLine = list.isEmpty() ? QString() : mimeType + QLatin1Char('=') + list.join(QLatin1Char(';')) + QLatin1Char(';');

    int groupLine = -1;
    int keyLine = -1;
    int groupEnd = lines.size();
    // One pass finds the first header of the group, the group's first line with this key, and
    // where the group ends (the next header). A later group with the same name is not searched.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (groupLine >= 0 && groupEnd == lines.size()) {
                groupEnd = i;
                break;
            }
            if (line == groupHeader(group))
                groupLine = i;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (groupLine >= 0 && keyLine < 0 && eq > 0 && line.left(eq).trimmed() == mimeType)
            keyLine = i;
    }
    if (keyLine >= 0) {
        if (newLine.isEmpty())
            lines.removeAt(keyLine);
        else
            lines[keyLine] = newLine;
    } else if (!newLine.isEmpty()) {
        // A missing group is added at the end, after one blank line, and holds just the new key.
        if (groupLine < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << groupHeader(group) << newLine;
        } else {
            // After the group's last non-blank line.
            int at = groupEnd;
            // Stepping back over blank lines keeps the blank line that separates the next group
            // below the new key.
            while (at > groupLine + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, newLine);
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Only the first handler in the default group for the mail file type counts; the mailto entry is
// not checked.
bool isDefaultClient()
{
    const QStringList list = handlers(readFile(mimeappsPath()), QLatin1String(kDefaultGroup), QLatin1String(kMailMimeType));
    return !list.isEmpty() && list.first() == QLatin1String(kDesktopFileName);
}

bool writeDefaultClient(bool on, const QString& program, QString* previous)
{
    const QString desktop = QLatin1String(kDesktopFileName);
    const QString path = mimeappsPath();
    const QString before = readFile(path);
    QString text = before;
    // The application entry is written first, and a failure there returns before mimeapps.list is
    // changed, so the list is not pointed at an entry that could not be written.
    if (on && !writeFile(applicationEntryPath(), applicationEntry(program)))
        return false;
    // "mime type=desktop file" lines of the handlers to give the place back to.
    QStringList remembered;
    // previous carries the remembered handlers both in and out. Turning on refills it with the
    // handlers this call displaced. Turning off puts its lines back as defaults and leaves it
    // empty.
    const QStringList kept = previous ? previous->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    for (const char* mime : {kMailMimeType, kMailtoMimeType}) {
        const QString type = QLatin1String(mime);
        if (on) {
            const QStringList current = handlers(text, QLatin1String(kDefaultGroup), type);
            // Another program's first handler is remembered. When this program already leads, or
            // no one does, the line remembered earlier for this type is kept, so switching on
            // twice does not lose it.
            if (!current.isEmpty() && current.first() != desktop)
                remembered << type + QLatin1Char('=') + current.first();
            else
                for (const QString& line : kept)   // already the default: keep what was there before
                    if (line.startsWith(type + QLatin1Char('=')))
                        remembered << line;
            text = withHandler(text, QLatin1String(kDefaultGroup), type, desktop, true);
            text = withHandler(text, QLatin1String(kAddedGroup), type, desktop, true);
        } else {
            text = withHandler(text, QLatin1String(kDefaultGroup), type, desktop, false);
            text = withHandler(text, QLatin1String(kAddedGroup), type, desktop, false);
            // After this program is removed from both groups, each remembered handler goes back to
            // the front of the defaults. A line that names this program or no handler is skipped.
            for (const QString& line : kept) {
                const QString handler = line.section(QLatin1Char('='), 1);
                if (line.startsWith(type + QLatin1Char('=')) && !handler.isEmpty() && handler != desktop)
                    text = withHandler(text, QLatin1String(kDefaultGroup), type, handler, true);
            }
        }
    }
    if (previous)
        *previous = remembered.join(QLatin1Char('\n'));
    // Nothing is written when the text did not change, or when there was no file and the result is
    // only blank.
    if (text == before || (before.isEmpty() && text.trimmed().isEmpty()))
        return true;
    return writeFile(path, text);
}

bool isPowerBoot(const QString& program)
{
    // A missing or empty entry gives false. Otherwise the entry must not be hidden or disabled,
    // and its Exec must start this same program, with links resolved.
    const QString text = readFile(autostartEntryPath());
    if (text.isEmpty())
        return false;
    const QString group = QLatin1String(kEntryGroup);
    if (entryValue(text, group, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    if (entryValue(text, group, QStringLiteral("X-GNOME-Autostart-enabled")).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return sameProgram(execProgram(entryValue(text, group, QStringLiteral("Exec"))), program);
}

// Turning on rewrites the whole entry, and turning off counts an entry that is already absent as
// success.
bool writePowerBoot(bool on, const QString& program)
{
    const QString path = autostartEntryPath();
    if (on)
        return writeFile(path, autostartEntry(program));
    if (!QFileInfo::exists(path))
        return true;
    if (!QFile::remove(path)) {
        LOG_ERROR(0, "desktop integration: %s not removed", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace DesktopIntegration
