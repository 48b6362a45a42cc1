/*
 * Chooses which members of a group chat answer a message, by a chain of tests in which the first
 * hit decides. pick() looks for names in the message, then for a short greeting, a phrase meaning
 * everyone, topic words, and last for whoever answered most recently, with the host as the final
 * fallback. names() and keywords() supply the forms it looks for, and matching is done on
 * lower-cased text throughout. The order matters: "hi ann" goes to Ann because names are tested
 * before greetings.
 */
#include "teamchat/sending/GroupPick.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Mirel.h"
#include "base/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

const QString mirelID = QStringLiteral("mirel");

// Drops repeats while keeping the first place of each string, which a plain QSet would lose.
QStringList unique(const QStringList& list)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : list)
        if (!seen.contains(s)) {
            seen.insert(s);
            out << s;
        }
    return out;
}

// Pieces between characters that fail `keep`, empty pieces dropped.
template <typename Keep>
QStringList words(const QString& text, Keep keep)
{
    QStringList out;
    QString word;
    for (const QChar c : text) {
        if (keep(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) out << word;
    return out;
}

// The member with the fixed id, or else the first in the roster. The list must not be empty, and
// the reference returned points into it.
const TeamContact& host(const QList<TeamContact>& members)
{
    for (const TeamContact& m : members)
        if (m.id == mirelID) return m;
    return members.first();
}

// The index of the earliest match of any of the member's forms, or -1.
qsizetype mentionedAt(const QString& lower, const TeamContact& member)
{
    qsizetype best = -1;
    for (const QString& form : GroupPick::names(member)) {
        // The form must stand between characters other than a-z and 0-9, or at an end of the text,
        // so "ann" matches in "ask ann, please" but not in "anna". escape() keeps a dot or bracket
        // in a name from acting as a pattern. The text has to be lower case already.
        const QRegularExpression re(QStringLiteral("(^|[^a-z0-9])@?") + QRegularExpression::escape(form) +
                                        QStringLiteral("($|[^a-z0-9])"),
                                    QRegularExpression::UseUnicodePropertiesOption);
        const auto match = re.match(lower);
        // capturedStart(0) includes the character before the name, so the position may be one
        // short. That is enough for ordering the mentions.
        if (match.hasMatch() && (best < 0 || match.capturedStart(0) < best)) best = match.capturedStart(0);
    }
    return best;
}

}  // namespace

QStringList GroupPick::names(const TeamContact& contact)
{
    QStringList forms{contact.name.toLower()};
    if (contact.shortName) forms << contact.shortName->toLower();
    if (contact.id == mirelID) forms << Mirel::name().toLower();
    const QStringList parts = contact.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "Ann Lee" can be called "ann" as well, but "Al Stone" gets no "al": a first name under three
    // characters would turn up in ordinary text too easily.
    if (!parts.isEmpty() && Text::graphemeCount(parts.first()) >= 3) forms << parts.first().toLower();
    QStringList out;
    for (const QString& f : unique(forms))
        if (Text::graphemeCount(f) >= 2) out << f;
    return out;
}

QStringList GroupPick::keywords(const TeamContact& contact, const AgentStore&)
{
    QString profile = contact.detail.toLower();
    if (const auto person = People::shared().personFor(contact.id)) {
        const Mission::Sources& s = person->sources;
        const QStringList parts{person->role, person->about, s.reddit.join(QLatin1Char(' ')), s.hn.value_or(QString()),
                                s.web.join(QLatin1Char(' '))};
        profile += QLatin1Char(' ') + parts.join(QLatin1Char(' ')).toLower();
    }
    QStringList found;
    // The fixed words are added on top of those found in the profile, so a profile that merely has
    // "r/" still reacts to "subreddit".
    if (profile.contains(QStringLiteral("reddit")) || profile.contains(QStringLiteral("r/")))
        found << QStringLiteral("reddit") << QStringLiteral("subreddit");
    if (profile.contains(QStringLiteral("hn")) || profile.contains(QStringLiteral("hacker news")))
        found << QStringLiteral("hacker news") << QStringLiteral("hn ");
    if (contact.id == mirelID)
        found << QStringLiteral("remind") << QStringLiteral("plan") << QStringLiteral("schedule")
              << QStringLiteral("mission") << QStringLiteral("weather");
    static const QSet<QString> stop{"reads", "the",  "and",   "on",    "agent", "agents",      "with",
                                    "works", "alone", "team", "reports", "you", "orchestrates"};
    for (const QString& w : words(profile, [](QChar c) { return c.isLetter(); }))
        if (Text::graphemeCount(w) >= 4 && !stop.contains(w)) found << w;
    // Repeats must go because pick() counts list entries: "reddit" from both the fixed words and
    // the profile would otherwise score twice.
    return unique(found);
}

QList<TeamContact> GroupPick::pick(const QString& text, const DirectChat& chat, const AgentStore& store)
{
    const QList<TeamContact>& members = chat.members;
    if (members.isEmpty()) return {};
    const QString lower = text.toLower();

    // Mentions, by where they stand in the message; ties keep roster order.
    QList<std::pair<qsizetype, qsizetype>> mentioned;  // (position, roster index)
    // Keeps one position per member, so naming someone twice does not make them answer twice. For
    // "bob, then ann" with roster Ann, Bob the order becomes Bob, Ann.
    for (qsizetype i = 0; i < members.size(); ++i)
        if (const qsizetype at = mentionedAt(lower, members[i]); at >= 0) mentioned.append({at, i});
    if (!mentioned.isEmpty()) {
        std::stable_sort(mentioned.begin(), mentioned.end(), [](auto a, auto b) { return a.first < b.first; });
        QList<TeamContact> out;
        for (const auto& m : mentioned) out << members[m.second];
        return out;
    }

    static const QSet<QString> greetings{"hi", "hey", "hello", "yo", "morning", "evening", "sup", "hiya", "howdy"};
    const QStringList said = words(lower, [](QChar c) { return c.isLetter() || c == QLatin1Char('\''); });
    // Limited to five words, so "hey, how are you" goes to the host while a longer message that
    // opens with "hey" goes on to the topic tests.
    if (!said.isEmpty() && greetings.contains(said.first()) && said.size() <= 5) return {host(members)};

    static const QStringList everyone{"everyone", "everybody", "all of you", "you all", "y'all",
                                      "each of you", "both of you", "you guys", "team"};
    // The whole roster answers, in roster order.
    for (const QString& phrase : everyone)
        if (lower.contains(phrase)) return members;

    qsizetype best = -1;
    int bestScore = 0;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QStringList words = keywords(members[i], store);
        const int score = int(std::count_if(words.begin(), words.end(), [&](const QString& w) { return lower.contains(w); }));
        // Strictly greater, so on equal scores the member earlier in the roster stays. With scores
        // 1, 2, 2 the second answers; with no hit at all best stays -1.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best >= 0) return {members[best]};

    const QList<Run> turns = chat.turns();
    // Searches from the end for the last finished turn, so a follow-up without a name or topic
    // goes back to whoever answered last.
    const auto last = std::find_if(turns.rbegin(), turns.rend(), [](const Run& r) { return r.status == QStringLiteral("done"); });
    if (last != turns.rend()) {
        for (qsizetype i = 0; i < chat.convs.size() && i < members.size(); ++i)
            for (const Run& r : chat.convs[i].turns)
                if (r.id == last->id && r.dir() == last->dir()) return {members[i]};
    }
    return {host(members)};
}
