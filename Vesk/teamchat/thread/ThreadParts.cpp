/*
 * Holds the text rules a thread's bubbles and headers share: quotes carried inside a message,
 * failure texts, meeting names, day labels and avatars. quoted() writes the form that splitQuote()
 * reads back, so the two must change together. meetingTitle() falls back on attendees() when the
 * meeting's first run offers no title.
 */
#include "teamchat/thread/ThreadParts.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/ChatDates.h"
#include "app/Palette.h"
#include "base/Text.h"
#include "base/Time.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/DirectChats.h"

#include <QJsonObject>
#include <QLocale>

// The lines "Replying to Ann:", "> Hi", "> there", a blank one and "Yes" give the header "Replying
// to Ann", the quote "Hi there" and the rest "Yes". A text without the header's colon, or without
// a > line right after it, comes back whole and untrimmed.
ThreadParts::Quoted ThreadParts::splitQuote(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString& first = lines.first();
    const bool carries = (first.startsWith(QLatin1String("Replying to ")) || first.startsWith(QLatin1String("Forwarded from ")))
                         && first.endsWith(QLatin1Char(':')) && lines.size() >= 2
                         && lines[1].startsWith(QLatin1Char('>'));
    if (!carries) return {std::nullopt, text};
    qsizetype n = 1;
    while (n < lines.size() && lines[n].startsWith(QLatin1Char('>'))) ++n;
    QStringList quotedLines;
    for (qsizetype i = 1; i < n; ++i)
        quotedLines << lines[i].mid(lines[i].startsWith(QLatin1String("> ")) ? 2 : 1);
    return {Quoted::Quote{first.chopped(1), quotedLines.join(QLatin1Char(' '))}, lines.mid(n).join(QLatin1Char('\n')).trimmed()};
}

QString ThreadParts::quoted(const TeamQuote& quote, const QString& text)
{
    QStringList lines = quote.text.split(QLatin1Char('\n'));
    // Blank lines get the mark too, since splitQuote() ends the quote at the first line without
    // it. The blank line added after the quote keeps a message that itself begins with > from
    // being read as part of it.
    for (QString& line : lines) line.prepend(QStringLiteral("> "));
    return (quote.forwarded ? QStringLiteral("Forwarded from ") : QStringLiteral("Replying to ")) + quote.from
           + QStringLiteral(":\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + text;
}

std::optional<QString> ThreadParts::failure(const Run& run)
{
    // Only the tail is searched; a cut inside a line, or inside a character,
    // skips to the next line feed rather than losing the whole tail.
    const QList<QJsonObject> events = run.tailEvents(16000);
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->value(QStringLiteral("type")).toString() != QLatin1String("result")) continue;
        const QJsonValue error = it->value(QStringLiteral("is_error"));
        const QJsonValue result = it->value(QStringLiteral("result"));
        // The newest result event alone decides: if it is no error or has no text, nothing is
        // reported, even when an earlier result failed.
        if (!error.isBool() || !error.toBool() || !result.isString() || result.toString().isEmpty()) return std::nullopt;
        return result.toString().replace(QStringLiteral(" — "), QStringLiteral(": "));
    }
    return std::nullopt;
}

QList<ThreadParts::Attendee> ThreadParts::attendees(const Conversation& meeting)
{
    QList<Attendee> out;
    for (const QString& text : meeting.attendees()) {
        const qsizetype open = text.indexOf(QLatin1Char('('));
        if (open >= 0 && text.endsWith(QLatin1Char(')'))) {
            // "Ann (ops)" gives "ops" first and "Ann" second: the bracket opens at index 4 of 9
            // characters, so 9 - 4 - 2 = 3 are taken.
            out.append({text.mid(open + 1, text.size() - open - 2), text.left(open).trimmed()});
        } else if (const std::optional<Person> person = People::shared().ofAgent(text)) {
            out.append({person->name, QString()});  // a person by name, not by folder
        } else {
            out.append({text, QString()});
        }
    }
    return out;
}

QString ThreadParts::meetingTitle(const Conversation& meeting)
{
    if (!meeting.turns.isEmpty()) {
        const Run& first = meeting.turns.first();
        if (const auto agenda = ChatFiles::file(first.dir(), QStringLiteral("agenda")); agenda && !agenda->isEmpty()) return *agenda;
        if (const auto result = first.result()) {
            // Only the first line that isn't blank is tried. If nothing is left of it without its
            // marks, or it has more than 80 characters, the break leaves the title to the
            // attendees.
            for (const QString& piece : result->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                QString line = piece.trimmed();
                if (line.isEmpty()) continue;
                line.remove(QStringLiteral("**"));
                line.remove(QLatin1Char('#'));
                line = line.trimmed();
                if (!line.isEmpty() && Text::graphemeCount(line) <= 80) return line;
                break;
            }
        }
    }
    QStringList titles;
    for (const Attendee& a : attendees(meeting)) titles << a.title;
    if (!titles.isEmpty()) return titles.join(QStringLiteral(", "));
    return QStringLiteral("Meeting");
}

QString ThreadParts::dayLabel(const QDateTime& date)
{
    const QDateTime now = Time::now();
    const QDate today = now.date();
    if (date.date() == today) return QStringLiteral("Today");
    if (date.date() == today.addDays(-1)) return QStringLiteral("Yesterday");
    const auto days = ChatDates::wholeDays(date, now);
    const QLocale locale;
    // From a week on a weekday name alone would be unclear, so the date is written out, as it is
    // when there is no day count; the year is added only when it isn't the current one.
    if (!days || *days >= 7)
        return Dates::day(date.date(), {.year = date.date().year() != today.year()});
    return locale.dayName(date.date().dayOfWeek(), QLocale::LongFormat);
}

TeamAvatar ThreadParts::avatar(const Agent& agent)
{
    // The "chat" agent gets its own avatar whatever its icon is; other agents without a mission
    // take the chat color.
    if (agent.name == QLatin1String("chat")) return TeamAvatar::mirel();
    return TeamAvatar::symbol(agent.icon, agent.mission ? Palette::colorOfKind(agent.mission->kind) : Palette::chat());
}
