#include "platform/SchemeHandler.h"

#include "base/Files.h"
#include "base/Log.h"

#include <QDir>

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
    const QString exec = QStringLiteral("env VESK_FLAVOR=") + e.edition + QLatin1Char(' ') + execArgument(e.program)
        + QStringLiteral(" %u");
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + value(e.name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + value(exec) + QLatin1Char('\n');
    if (!e.icon.isEmpty()) text += QStringLiteral("Icon=") + value(e.icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("Categories=Utility;\n");
    text += QStringLiteral("MimeType=x-scheme-handler/") + value(e.scheme) + QStringLiteral(";\n");
    return text.toUtf8();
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

bool install(const Entry& entry)
{
    const QString desktop = fileName(entry.edition);
    bool ok = writeIfChanged(applicationsFolder() + QLatin1Char('/') + desktop, desktopFile(entry));
    const QString mimeapps = mimeAppsPath();
    const Files::Read<QByteArray> current = Files::contents(mimeapps);
    if (current.isUnreadable()) {
        Log::line(QStringLiteral("link: ") + mimeapps + QStringLiteral(" is unreadable (") + current.reason()
                  + QStringLiteral("), left as it is"));
        return false;
    }
    const QByteArray wanted = withDefault(current.value(), QStringLiteral("x-scheme-handler/") + entry.scheme, desktop);
    if (wanted != current.value()) ok = writeIfChanged(mimeapps, wanted) && ok;
    return ok;
}

}  // namespace SchemeHandler
