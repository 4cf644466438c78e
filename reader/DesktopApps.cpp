/*
 * Finds the desktop programs that can open a file type on freedesktop systems and builds their
 * command lines. Folders come from the XDG base-directory variables or their standard fallbacks.
 * Desktop entries are read with a small key=value reader, filtered to runnable applications and
 * cached by id within one programsFor call. programsFor merges the mimeapps.list defaults and
 * added and removed associations with the entries' MimeType lines; chooserPrograms appends every
 * other program that takes a file. splitExec and execArguments turn an entry's Exec line into the
 * argument list for one file.
 */
#include "DesktopApps.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QVector>
#include <algorithm>
#include <QTextStream>

namespace DesktopApps {

namespace {

// An unset variable and one set to an empty string both fall back.
QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList envList(const char* name, const QString& fallback)
{
    // Colon-separated list: empty and relative parts are dropped and the rest cleaned, so
    // "a:/x//y" gives just "/x/y".
    QStringList out;
    for (const QString& part : envOr(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(part))
            out << QDir::cleanPath(part);
    return out;
}

QString dataHome()
{
    return envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString configHome()
{
    return envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

// The escapes of a desktop entry's string values: \s \n \t \r \\.
QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // A backslash at the very end is kept as it is; "a\sb" becomes "a b".
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            // Not a string escape: the Exec quoting rules read it later.
            out += QLatin1Char('\\');
            out += n;
        }
    }
    return out;
}

// The key=value lines of one group of a desktop-entry style file (mimeapps.list has the same form).
QHash<QString, QString> readGroup(const QString& path, const QString& group)
{
    // An unreadable file gives an empty hash. Within the group, the first occurrence of a key wins
    // and later duplicates are ignored; localized keys such as Name[de] are separate keys.
    QHash<QString, QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&file);
    // Read as UTF-8 whatever the locale is.
    in.setCodec("UTF-8");
    bool inGroup = false;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Every bracketed line switches the group, and only an exact match turns reading on,
            // so a group that appears twice is read both times.
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=", or starting with it, carry no key and are skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!out.contains(key))
            out.insert(key, line.mid(eq + 1).trimmed());
    }
    return out;
}

QStringList splitList(const QString& value)
{
    // A trailing ";" leaves no empty entry: "a.desktop;b.desktop;" gives two ids.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isTrue(const QString& value)
{
    // Only the exact lowercase word counts.
    return value == QLatin1String("true");
}

// Every desktop file id -> its file, the first data folder winning.
QHash<QString, QString> desktopFiles()
{
    QHash<QString, QString> out;
    // applicationDirs lists the user folder first, so a user's file shadows a system file with the
    // same id.
    for (const QString& dir : applicationDirs()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the folder with "/" turned into "-": "kde/foo.desktop"
            // becomes "kde-foo.desktop".
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!out.contains(id))
                out.insert(id, path);
        }
    }
    return out;
}

QString localizedName(const QHash<QString, QString>& entry)
{
    const QLocale locale;
    const QString full = locale.name();                     // "de_DE"
    const QString lang = full.section(QLatin1Char('_'), 0, 0);
    // Tries Name[language_COUNTRY], then Name[language], then plain Name; for de_DE that is
    // Name[de_DE], Name[de], Name.
    for (const QString& key : {QStringLiteral("Name[%1]").arg(full), QStringLiteral("Name[%1]").arg(lang)}) {
        const QString v = entry.value(key);
        if (!v.isEmpty())
            return unescapeValue(v);
    }
    return unescapeValue(entry.value(QStringLiteral("Name")));
}

void sortByName(QList<App>& apps)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case is ignored, and the stable sort keeps names that compare equal in their earlier order.
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const App& a, const App& b) { return collator.compare(a.name, b.name) < 0; });
}

} // namespace

QStringList applicationDirs()
{
    QStringList out;
    // The user's data home comes first, then XDG_DATA_DIRS or its fallback. Each gets
    // "/applications", and a folder that repeats after cleaning is kept only at its first
    // position.
    QStringList roots = {dataHome()};
    roots += envList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& root : qAsConst(roots)) {
        const QString dir = QDir::cleanPath(root + QStringLiteral("/applications"));
        if (!out.contains(dir))
            out << dir;
    }
    return out;
}

QStringList mimeAppsFiles()
{
    // In each folder the lists of the running desktops ("gnome-mimeapps.list") come before the common one.
    QStringList names;
    // Parts containing "/" are skipped; with XDG_CURRENT_DESKTOP set to "A:B" the names are
    // a-mimeapps.list, b-mimeapps.list, then mimeapps.list.
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!desktop.contains(QLatin1Char('/')))
            names << desktop.toLower() + QStringLiteral("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    // The folder order is the precedence: user config, the config folders, then the application
    // folders. The files need not exist, since readGroup returns nothing for a missing one.
    QStringList folders = {configHome()};
    folders += envList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders += applicationDirs();
    QStringList out;
    for (const QString& dir : qAsConst(folders))
        for (const QString& name : qAsConst(names))
            out << dir + QLatin1Char('/') + name;
    return out;
}

QString resolveProgram(const QString& program)
{
    if (program.isEmpty())
        return QString();
    // An absolute path must name an executable file. A bare name is looked up in PATH, and
    // findExecutable gives an empty string when nothing is found.
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    if (program.contains(QLatin1Char('/')))
        return QString();   // relative paths mean nothing for a desktop entry
    return QStandardPaths::findExecutable(program);
}

bool readDesktopFile(const QString& path, const QString& id, App* app)
{
    const QHash<QString, QString> entry = readGroup(path, QStringLiteral("Desktop Entry"));
    // Rejects non-applications, hidden entries, terminal programs, and entries whose program or
    // TryExec cannot be found.
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return false;
    if (isTrue(entry.value(QStringLiteral("Hidden"))) || isTrue(entry.value(QStringLiteral("Terminal"))))
        return false;
    // Exec is unescaped as a string first, then split by the quoting rules; backslashes this step
    // does not handle stay in place for splitExec.
    const QString exec = unescapeValue(entry.value(QStringLiteral("Exec")));
    const QStringList argv = splitExec(exec);
    // An empty argv covers a blank Exec line and an unterminated quote.
    if (argv.isEmpty() || resolveProgram(argv.first()).isEmpty())
        return false;
    const QString tryExec = unescapeValue(entry.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty() && resolveProgram(tryExec).isEmpty())
        return false;
    app->id = id;
    app->path = path;
    app->exec = exec;
    app->name = localizedName(entry);
    // Without any Name key the file's base name is used: "org.x.Viewer.desktop" gives
    // "org.x.Viewer".
    if (app->name.isEmpty())
        app->name = QFileInfo(path).completeBaseName();
    app->icon = unescapeValue(entry.value(QStringLiteral("Icon")));
    app->mimeTypes = splitList(entry.value(QStringLiteral("MimeType")));
    return true;
}

QString mimeTypeOfName(const QString& fileName)
{
    // Only the extension of the name's last component is looked at, and no file is read. An
    // unknown extension gives application/octet-stream.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFileInfo(fileName).fileName(), QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

QList<App> programsFor(const QString& mimeType)
{
    const QMimeDatabase db;
    // A valid lookup may resolve an alias to its canonical name, which is added as well.
    // application/octet-stream is left out of the ancestors, because otherwise programs for
    // generic data would be pulled in for every type.
    const QMimeType type = db.mimeTypeForName(mimeType);
    // The type itself, its aliases, then its parents nearest first.
    QStringList types = {mimeType};
    if (type.isValid()) {
        if (type.name() != mimeType)
            types << type.name();
        types += type.aliases();
        for (const QString& parent : type.allAncestors())
            if (parent != QLatin1String("application/octet-stream"))
                types << parent;
    }
    // removeDuplicates keeps first positions, so the list order is the precedence used below.
    types.removeDuplicates();

    const QHash<QString, QString> files = desktopFiles();
    QHash<QString, App> loaded;
    QSet<QString> unusable;
    // Each id is read from disk at most once per call: successes are cached in loaded, and ids
    // with no file or rejected by readDesktopFile go into unusable.
    auto load = [&](const QString& id, App* out) {
        if (unusable.contains(id))
            return false;
        auto it = loaded.constFind(id);
        if (it != loaded.cend()) {
            *out = *it;
            return true;
        }
        App app;
        if (!files.contains(id) || !readDesktopFile(files.value(id), id, &app)) {
            unusable.insert(id);
            return false;
        }
        loaded.insert(id, app);
        *out = app;
        return true;
    };

    // Defaults per type, each in the order of the files: the type's own default wins over one set for
    // an alias or a parent, whichever file holds it (a viewer set for "image/pdf" does not open a PDF
    // while "application/pdf" has a default of its own).
    QVector<QStringList> defaultsByType(types.size());
    QStringList added;
    QSet<QString> removed;
    for (const QString& list : mimeAppsFiles()) {
        const QHash<QString, QString> def = readGroup(list, QStringLiteral("Default Applications"));
        const QHash<QString, QString> add = readGroup(list, QStringLiteral("Added Associations"));
        const QHash<QString, QString> rem = readGroup(list, QStringLiteral("Removed Associations"));
        for (int n = 0; n < types.size(); ++n) {
            const QString& t = types.at(n);
            // A default or added association is skipped when an earlier file removed that type and
            // id pair. Keys join type and id with a newline, which readLine never leaves inside
            // either.
            for (const QString& id : splitList(def.value(t)))
                if (!removed.contains(t + QLatin1Char('\n') + id))
                    defaultsByType[n] << id;
            for (const QString& id : splitList(add.value(t)))
                if (!removed.contains(t + QLatin1Char('\n') + id))
                    added << id;
        }
        // A removal hides the association in this file's successors, not in this one or before.
        for (const QString& t : qAsConst(types))
            for (const QString& id : splitList(rem.value(t)))
                removed.insert(t + QLatin1Char('\n') + id);
    }

    // A program whose association with the asked type was removed is not offered for it at all,
    // also not through a parent type.
    QSet<QString> refused;
    // refused collects only removals for the asked type itself: with x.desktop removed for
    // "application/pdf", x is not offered even if it names a parent type. Removals for a parent
    // only hide x from that parent's step.
    for (const QString& key : qAsConst(removed))
        if (key.startsWith(mimeType + QLatin1Char('\n')))
            refused.insert(key.mid(mimeType.size() + 1));

    QList<App> out;
    QSet<QString> taken;
    // Adds an id at most once, and only if it is not refused and it loads; taken also keeps later
    // steps from listing it again.
    auto take = [&](const QString& id) {
        App app;
        if (taken.contains(id) || refused.contains(id) || !load(id, &app))
            return;
        taken.insert(id);
        out << app;
    };
    QStringList defaults;
    for (const QStringList& ids : qAsConst(defaultsByType))
        defaults += ids;
    // The default: the first one that is installed.
    for (const QString& id : qAsConst(defaults)) {
        // load passes over defaults that are not installed, and the loop ends at the first one
        // that loads.
        App app;
        if (load(id, &app)) {
            take(id);
            break;
        }
    }
    // Added associations follow, in file order.
    for (const QString& id : qAsConst(added))
        take(id);
    // The programs that name the type, then those that name one of its parents.
    for (const QString& t : qAsConst(types)) {
        QList<App> named;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // Pairs removed for this particular type are skipped for it. Each type's matches are
            // sorted by name, so the result reads: the default, the added programs, then type by
            // type alphabetically.
            if (taken.contains(it.key()) || removed.contains(t + QLatin1Char('\n') + it.key()))
                continue;
            App app;
            // Every id in files gets loaded here, but the cache means each desktop file is read at
            // most once per call.
            if (load(it.key(), &app) && app.mimeTypes.contains(t))
                named << app;
        }
        sortByName(named);
        for (const App& app : qAsConst(named))
            take(app.id);
    }
    return out;
}

QList<App> allPrograms()
{
    QList<App> out;
    const QHash<QString, QString> files = desktopFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        App app;
        // readDesktopFile reads the group, and readGroup reads it again for NoDisplay, which
        // readDesktopFile does not check. NoDisplay therefore hides a program from this full list
        // but not from programsFor.
        if (!readDesktopFile(it.value(), it.key(), &app))
            continue;
        const QHash<QString, QString> entry = readGroup(it.value(), QStringLiteral("Desktop Entry"));
        if (isTrue(entry.value(QStringLiteral("NoDisplay"))))
            continue;
        // Only programs that take a file.
        static const QStringList codes = {QStringLiteral("%f"), QStringLiteral("%F"), QStringLiteral("%u"),
                                          QStringLiteral("%U")};
        bool takesFile = false;
        // A substring test on the unsplit Exec line, so a code inside a word or a quoted argument
        // also counts.
        for (const QString& c : codes)
            takesFile = takesFile || app.exec.contains(c);
        if (takesFile)
            out << app;
    }
    sortByName(out);
    return out;
}

QList<App> chooserPrograms(const QString& mimeType)
{
    // Associated programs come first in programsFor's order, then every other program from
    // allPrograms sorted by name, each id once.
    QList<App> out = programsFor(mimeType);
    QSet<QString> taken;
    for (const App& app : qAsConst(out))
        taken.insert(app.id);
    for (const App& app : allPrograms())
        if (!taken.contains(app.id))
            out << app;
    return out;
}

QStringList splitExec(const QString& exec)
{
    QStringList out;
    QString current;
    bool inQuotes = false;
    bool haveArg = false;
    // Outside quotes only space and tab separate arguments. Inside double quotes a backslash
    // escapes only ", `, $ and \, and any other backslash stays; 'app "a b" c' gives app, "a b",
    // c.
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            haveArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // haveArg keeps an empty quoted argument: 'prog ""' gives prog and an empty string.
            // Repeated spaces produce nothing.
            if (haveArg || !current.isEmpty())
                out << current;
            current.clear();
            haveArg = false;
        } else {
            current += c;
        }
    }
    if (inQuotes)
        return {};   // an unterminated quote: malformed, run nothing
    if (haveArg || !current.isEmpty())
        out << current;
    return out;
}

QStringList execArguments(const App& app, const QString& file)
{
    const QStringList parts = splitExec(app.exec);
    if (parts.isEmpty())
        return {};
    QStringList out;
    bool fileUsed = false;
    for (int n = 0; n < parts.size(); ++n) {
        const QString& part = parts[n];
        // Codes that stand for a list or for several arguments only count as whole arguments.
        if (n > 0 && (part == QLatin1String("%F") || part == QLatin1String("%U"))) {
            // A standalone %F or %U becomes the single file; n > 0 keeps the program word from
            // being replaced.
            out << file;
            fileUsed = true;
            continue;
        }
        // A standalone %i becomes two arguments, --icon and the icon name, or disappears when
        // there is no icon.
        if (n > 0 && part == QLatin1String("%i")) {
            if (!app.icon.isEmpty())
                out << QStringLiteral("--icon") << app.icon;
            continue;
        }
        QString arg;
        bool dropped = false;
        // Codes inside a word: %% gives %, f/u/F/U give the file, c the name and k the entry's
        // path. With file a.pdf, "--file=%f" becomes "--file=a.pdf".
        for (int i = 0; i < part.size(); ++i) {
            const QChar c = part[i];
            // A lone % at the end of a word is kept literally.
            if (c != QLatin1Char('%') || i + 1 >= part.size()) {
                arg += c;
                continue;
            }
            const QChar code = part[++i];
            switch (code.toLatin1()) {
            case '%': arg += QLatin1Char('%'); break;
            case 'f': case 'u': case 'F': case 'U':
                arg += file;
                fileUsed = true;
                break;
            case 'c': arg += app.name; break;
            case 'k': arg += app.path; break;
            default:
                // %i inside a word, deprecated (%d %D %n %N %v %m) and unknown codes expand to nothing.
                dropped = true;
                break;
            }
        }
        // An argument that a dropped code left empty disappears, for example a standalone %m. The
        // program word and arguments that are empty only through quoting are kept.
        if (n == 0 || !arg.isEmpty() || !dropped)
            out << arg;
    }
    // Without any file code the file is appended as the last argument, so "viewer" gives viewer
    // followed by the file.
    if (!fileUsed)
        out << file;
    return out;
}

} // namespace DesktopApps
