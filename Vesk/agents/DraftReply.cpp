/*
 * Reads the engine's JSON reply into a draft that can be used without further type checks, and
 * tells whether it still has gaps to fill in. Wrong types never fail: each part falls back by
 * itself, so one bad field does not cost the rest.
 */
#include "agents/DraftReply.h"

#include <QJsonArray>

namespace {

QString textOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// The texts of a list; a list holding anything but texts reads as empty.
QStringList textsOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray()) return {};
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) return {};
        out << item.toString();
    }
    return out;
}

}  // namespace

DraftReply DraftReply::from(const QJsonObject& reply)
{
    DraftReply d;
    d.title = textOf(reply, "title");
    d.brief = textOf(reply, "brief");
    const QString kind = textOf(reply, "kind");
    // Any other word, or none, leaves the default "orbit" from the declaration in place.
    if (kind == QLatin1String("watch") || kind == QLatin1String("task")) d.kind = kind;
    d.until = textOf(reply, "until");
    d.schedule = textOf(reply, "schedule");
    const QJsonValue agents = reply.value(QLatin1String("agents"));
    if (agents.isArray()) {
        for (const QJsonValue& item : agents.toArray()) {
            // A list holding anything but objects reads as no agents at all.
            if (!item.isObject()) {
                // Agents already read go too: an object, a number and another object give no
                // agents, not one.
                d.agents.clear();
                break;
            }
            const QJsonObject o = item.toObject();
            d.agents << Agent{textOf(o, "name"), textsOf(o, "reddit"), textOf(o, "hn"), textsOf(o, "web")};
        }
    }
    return d;
}

bool DraftReply::hasBlank(const QString& text)
{
    // Five underscores match as well, three do not.
    return text.contains(QLatin1String("____"));
}

bool DraftReply::hasBlanks() const
{
    QStringList texts{title, brief, kind, until, schedule};
    // List entries are flattened in with the single texts, so one blank subreddit or web search is
    // enough.
    for (const Agent& a : agents) texts << a.name << a.reddit << a.hn << a.web;
    for (const QString& t : texts)
        if (hasBlank(t)) return true;
    return false;
}
