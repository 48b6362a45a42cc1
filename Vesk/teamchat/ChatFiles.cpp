#include "teamchat/ChatFiles.h"

#include "agents/Run.h"
#include "base/Files.h"
#include "base/Text.h"

#include <QRegularExpression>

std::optional<QString> ChatFiles::file(const QString& folder, const QString& name)
{
    return RunFiles::word(folder + QLatin1Char('/') + name);
}

QString ChatFiles::plain(const QString& markdown)
{
    QStringList lines;
    for (const QString& raw : markdown.split(QLatin1Char('\n'))) {
        const QString line = Text::trimBlanks(raw);
        if (!line.isEmpty()) lines << line;
    }
    QString picked;
    bool found = false;
    for (const QString& line : lines) {
        QString bare = line;
        bare.remove(QLatin1Char('*'));
        if (!bare.startsWith(QLatin1String("TL;DR"))) continue;
        bare.remove(QStringLiteral("TL;DR:"));
        picked = Text::trimBlanks(bare);
        found = true;
        break;
    }
    if (!found)
        for (const QString& line : lines)
            if (!line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1String("---"))) {
                picked = line;
                found = true;
                break;
            }
    if (!found && !lines.isEmpty()) picked = lines.first();
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"), QRegularExpression::UseUnicodePropertiesOption);
    picked.replace(link, QStringLiteral("\\1"));
    for (const char* mark : {"**", "__", "`", "### ", "## ", "# "}) picked.remove(QString::fromLatin1(mark));
    if (picked.startsWith(QLatin1String("- ")) || picked.startsWith(QLatin1String("* "))) picked.remove(0, 2);
    return picked;
}
