/*
 * Finds desktop entry files in the XDG application folders and turns an entry's Exec line into a
 * program with its arguments. The folders are worked out from the environment at each call, and
 * their order decides which of two files with the same id wins. The command parser takes the
 * file's bytes rather than a path, and runs in stages that must keep their order: value escapes,
 * then quoting, then field codes. Nothing is cached or shared between calls.
 */
#include "platform/DesktopApps.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString xdg(const char* name, const QString& fallback)
{
    // An unset variable reads as an empty string, which is no absolute path, so unset, empty and
    // relative values all take the fallback.
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : fallback;
}

// The value's own escapes (\s \n \t \r \\).
QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // An unknown escape keeps its backslash, so \" reaches the quote handling in command()
        // whole. Four backslashes inside quotes become two here and one there.
        const QChar n = value.at(++i);
        if (n == QLatin1Char('s')) out += QLatin1Char(' ');
        else if (n == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (n == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\')) out += QLatin1Char('\\');
        else out += QLatin1Char('\\'), out += n;
    }
    return out;
}

}  // namespace

QStringList DesktopApps::folders()
{
    QStringList out{xdg("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) + QStringLiteral("/applications")};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d)) out << d + QStringLiteral("/applications");
    // Keeps the first of equal folders, so the search order stands.
    out.removeDuplicates();
    return out;
}

QString DesktopApps::find(const QString& desktopId)
{
    // With a slash the id could name a file outside the folder being searched.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) return {};
    for (const QString& folder : folders()) {
        const QFileInfo file(folder + QLatin1Char('/') + desktopId);
        if (file.isFile()) return file.filePath();
    }
    return {};
}

QStringList DesktopApps::command(const QByteArray& desktopFile)
{
    // The Exec key of the [Desktop Entry] group.
    QString exec;
    bool inEntry = false;
    for (const QByteArray& raw : desktopFile.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec"))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The whole key is compared, since the prefix test also lets through longer keys that
        // begin with Exec.
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec")) continue;
        exec = unescapeValue(line.mid(eq + 1).trimmed());
        break;
    }
    // Words split at blanks; double quotes group, and inside them a backslash
    // keeps the next character.
    QStringList words;
    QString word;
    // A word has begun once any is set, even with no characters: "" gives an empty argument, while
    // a run of blanks gives none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size()) word += exec.at(++i);
            else word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (any) words << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words << word;
    // Field codes stand for files and links we do not pass: dropped; "%%" is a "%".
    QStringList out;
    for (const QString& w : words) {
        // Only a word that is exactly a percent sign and one character goes: foo "a b" %U yields
        // foo and a b.
        if (w.size() == 2 && w.at(0) == QLatin1Char('%')) {
            if (w.at(1) == QLatin1Char('%')) out << QStringLiteral("%");
            continue;
        }
        out << QString(w).replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return out;
}
