/*
 * Prints a text in its screen form and its voice form, then the speech vocabulary as a sorted list
 * in quotes, one labelled line for each.
 */
#include "shell/SayMode.h"

#include "voice/Pronounce.h"

#include <QStringList>
#include <algorithm>

QString SayMode::quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 0: out += QStringLiteral("\\0"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else out += c;
        }
    }
    return out + QLatin1Char('"');
}

int SayMode::run(const QString& text, FILE* out)
{
    QStringList names = Pronounce::vocabulary();
    // Sorted before quoting, so the order follows the names themselves and not the backslashes
    // added to them, and does not depend on the order the vocabulary comes in.
    std::sort(names.begin(), names.end());
    for (QString& name : names) name = quoted(name);
    const QString lines = QStringLiteral("screen: ") + Pronounce::screen(text) + QLatin1Char('\n') +
                          QStringLiteral("voice:  ") + Pronounce::speech(text) + QLatin1Char('\n') +
                          QStringLiteral("listen: [") + names.join(QStringLiteral(", ")) + QStringLiteral("]\n");
    std::fputs(lines.toUtf8().constData(), out);
    std::fflush(out);
    return 0;
}
