#include "platform/SchemeHandler.h"

#include "base/Files.h"
#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace SchemeHandler {
namespace {

QString xdgFolder(const char* variable, const QString& fallback)
{
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set)) return set;
    return QDir::homePath() + fallback;
}

// An argument of an Exec line: bare when it holds no reserved character (some
// launchers, xdg-open among them, do not undo quoting), else quoted with the
// characters reserved inside quotes escaped; "%" is doubled either way.
QString execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    bool quote = argument.isEmpty();
    QString out;
    for (const QChar c : argument) {
        if (reserved.contains(c)) quote = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%')) out += QLatin1Char('%');
        out += c;
    }
    if (!quote) return out;
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A desktop entry's string value: backslashes and line breaks escaped.
QString value(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

// A desktop entry's string value read back: the escapes value() writes undone.
QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r')
             : next == QLatin1Char('s') ? QChar(' ') : next == QLatin1Char('t') ? QChar('\t') : next;
    }
    return out;
}

// An Exec line's arguments, its quotes and their escapes undone, "%%" made "%".
QStringList execArguments(const QString& exec)
{
    QStringList out;
    QString current;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) current += exec[++i];
            else if (c == QLatin1Char('"')) quoted = false;
            else current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord) out << current;
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) out << current;
    for (QString& a : out) a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return out;
}

// The value under `key` in the [Desktop Entry] group; empty when absent.
QString entryValue(const QByteArray& file, const QByteArray& key)
{
    bool inGroup = false;
    for (const QByteArray& raw : file.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) inGroup = line == "[Desktop Entry]";
        const qsizetype eq = line.indexOf('=');
        if (inGroup && eq > 0 && line.left(eq).trimmed() == key) return unescaped(QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    return {};
}

bool programThere(const QString& program)
{
    if (program.isEmpty()) return false;
    if (!program.contains(QLatin1Char('/'))) return !QStandardPaths::findExecutable(program).isEmpty();
    return QFileInfo(program).isExecutable();
}

// The data folders' order: the user's own, then the system's.
QStringList dataDirs()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList out;
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) out << dir;
    return out;
}

bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    if (Files::read(path) == bytes) return true;
    QString error;
    if (Files::writeAtomic(path, bytes, Files::Public, &error)) return true;
    Log::line(QStringLiteral("link: could not write ") + path + QStringLiteral(": ") + error);
    return false;
}

}  // namespace

QString fileName(const QString& edition)
{
    return QStringLiteral("vesk-") + edition + QStringLiteral(".desktop");
}

QByteArray desktopFile(const Entry& e)
{
    const QString exec = execArgument(e.program) + QStringLiteral(" --edition=") + e.edition + QStringLiteral(" %u");
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + value(e.name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + value(exec) + QLatin1Char('\n');
    if (!e.icon.isEmpty()) text += QStringLiteral("Icon=") + value(e.icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    // A handler of links, not a launcher of its own in the menus.
    text += QStringLiteral("NoDisplay=true\n");
    // The windows' class is the edition's name, as the program names itself.
    text += QStringLiteral("StartupWMClass=") + value(e.edition.left(1).toUpper() + e.edition.mid(1)) + QLatin1Char('\n');
    text += QStringLiteral("Categories=Utility;\n");
    text += QStringLiteral("MimeType=x-scheme-handler/") + value(e.scheme) + QStringLiteral(";\n");
    return text.toUtf8();
}

QString execProgram(const QByteArray& desktopFile)
{
    QStringList arguments = execArguments(entryValue(desktopFile, "Exec"));
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("env")) {
        arguments.removeFirst();
        while (!arguments.isEmpty() && arguments.first().contains(QLatin1Char('='))) arguments.removeFirst();
    }
    return arguments.value(0);
}

QString systemEntry(const QString& edition, const QString& scheme)
{
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme;
    for (const QString& dir : dataDirs()) {
        const QString path = dir + QStringLiteral("/applications/") + fileName(edition);
        const std::optional<QByteArray> file = Files::read(path);
        if (file && entryValue(*file, "MimeType").split(QLatin1Char(';')).contains(mime)) return path;
    }
    return {};
}

QString applicationsFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/applications");
}

QString mimeAppsPath()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/mimeapps.list");
}

QByteArray withDefault(const QByteArray& mimeapps, const QString& mimeType, const QString& desktopFile)
{
    static const QByteArray header = "[Default Applications]";
    const QByteArray line = (mimeType + QLatin1Char('=') + desktopFile + QLatin1Char(';')).toUtf8();
    const QByteArray key = mimeType.toUtf8();
    QList<QByteArray> lines = mimeapps.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('[')) {
            section = trimmed == header ? i : -1;
            if (section >= 0) break;
        }
    }
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QByteArray();
        lines << header << line;
        return lines.join('\n') + '\n';
    }
    qsizetype end = section + 1;
    for (; end < lines.size() && !lines[end].trimmed().startsWith('['); ++end) {
        const QByteArray trimmed = lines[end].trimmed();
        const qsizetype eq = trimmed.indexOf('=');
        if (eq > 0 && trimmed.left(eq).trimmed() == key) return mimeapps;  // the user's choice stands
    }
    lines.insert(section + 1, line);
    return lines.join('\n') + '\n';
}

QByteArray withoutDefault(const QByteArray& mimeapps, const QString& mimeType, const QString& desktopFile)
{
    QList<QByteArray> lines = mimeapps.split('\n');
    bool inDefaults = false, changed = false;
    for (qsizetype i = 0; i < lines.size();) {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('[')) inDefaults = trimmed == "[Default Applications]";
        const qsizetype eq = trimmed.indexOf('=');
        if (inDefaults && eq > 0 && trimmed.left(eq).trimmed() == mimeType.toUtf8()
            && trimmed.mid(eq + 1).trimmed().split(';').first().trimmed() == desktopFile.toUtf8()) {
            lines.removeAt(i);
            changed = true;
            continue;
        }
        ++i;
    }
    return changed ? lines.join('\n') : mimeapps;
}

bool install(const Entry& entry)
{
    const QString desktop = fileName(entry.edition);
    const QString mimeType = QStringLiteral("x-scheme-handler/") + entry.scheme;
    const QString mimeapps = mimeAppsPath();
    const Files::Read<QByteArray> current = Files::contents(mimeapps);
    QByteArray wanted = current.value();
    bool ok = true;

    // The system declares the scheme (the package is installed): the user gets no entry
    // and no default of their own, which would outlive the package.
    const QString system = systemEntry(entry.edition, entry.scheme);
    const bool systemWide = !system.isEmpty();
    const QDir folder(applicationsFolder());
    // An install into the user's own data folder (`--prefix ~/.local`) put this entry
    // there itself: while its program is there, the file is the install's and stays as
    // it put it, whichever program of the edition runs.
    const QString own = folder.filePath(desktop);
    const QString ownProgram = execProgram(Files::read(own).value_or(QByteArray()));
    const bool installs = installedBy(ownProgram, own) && programThere(ownProgram);

    // The user's entries that start a program no longer there (a package removed, a
    // build tree gone), and this edition's where the system declares the scheme.
    for (const QString& name : folder.entryList({QStringLiteral("vesk-*.desktop")}, QDir::Files)) {
        if (name == desktop && (!systemWide || installs)) continue;  // written afresh below, or the install's
        const QString path = folder.filePath(name);
        const QByteArray file = Files::read(path).value_or(QByteArray());
        const QString handled = entryValue(file, "MimeType").section(QLatin1Char(';'), 0, 0);
        if (!handled.startsWith(QLatin1String("x-scheme-handler/"))) continue;  // not one of ours
        if (name != desktop && programThere(execProgram(file))) continue;
        if (!QFile::remove(path)) {
            Log::line(QStringLiteral("link: could not remove ") + path);
            ok = false;
            continue;
        }
        Log::line(QStringLiteral("link: removed ") + path
                  + (name == desktop ? QStringLiteral(", the system declares the scheme") : QStringLiteral(", its program is gone")));
    }
    if (!systemWide && !installs) ok = writeIfChanged(own, desktopFile(entry)) && ok;

    if (current.isUnreadable()) {
        Log::line(QStringLiteral("link: ") + mimeapps + QStringLiteral(" is unreadable (") + current.reason()
                  + QStringLiteral("), left as it is"));
        return false;
    }
    if (!systemWide) wanted = withDefault(wanted, mimeType, desktop);
    // A default of ours stays only beside the user's own entry it names: one naming the
    // system's would outlive the package, one naming nothing leads nowhere.
    wanted = withoutStray(wanted);
    if (wanted != current.value()) ok = writeIfChanged(mimeapps, wanted) && ok;
    return ok;
}

QByteArray withoutStray(const QByteArray& mimeapps)
{
    QByteArray out = mimeapps;
    bool inDefaults = false;
    for (const QByteArray& raw : mimeapps.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) inDefaults = line == "[Default Applications]";
        const qsizetype eq = line.indexOf('=');
        if (!inDefaults || eq <= 0) continue;
        const QString mimeType = QString::fromUtf8(line.left(eq).trimmed());
        const QString named = QString::fromUtf8(line.mid(eq + 1).trimmed().split(';').first().trimmed());
        if (!mimeType.startsWith(QLatin1String("x-scheme-handler/")) || !named.startsWith(QLatin1String("vesk-"))
            || !named.endsWith(QLatin1String(".desktop")) || QFileInfo::exists(applicationsFolder() + QLatin1Char('/') + named))
            continue;
        out = withoutDefault(out, mimeType, named);
        Log::line(QStringLiteral("link: removed the default for ") + mimeType + QStringLiteral(": no entry of the user's own is ")
                  + named);
    }
    return out;
}

bool installedBy(const QString& program, const QString& entry)
{
    if (program.isEmpty() || !QFileInfo::exists(entry)) return false;
    const QString own = QFileInfo(program).absolutePath() + QStringLiteral("/../share/applications/") + QFileInfo(entry).fileName();
    const QString canonical = QFileInfo(own).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(entry).canonicalFilePath();
}

}  // namespace SchemeHandler
