/*
 * Decodes the engine's toolbox reply and prepares it for display. Decoding is strict from the top
 * down: one bad tool rejects its agent, and one bad agent rejects the whole reply, so a caller
 * gets either a complete list or nothing. Filtering and sorting are a separate step on the decoded
 * list.
 */
#include "hub/ToolboxAgent.h"

#include "app/Mirel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

std::optional<ToolboxTool> ToolboxTool::decode(const QJsonObject& o)
{
    // The types are checked before reading because QJsonValue's conversions fall back silently:
    // "on": "yes" would read as false, not as an error. Keys that aren't listed here are ignored.
    for (const char* key : {"id", "title", "touches"})
        if (!o.value(QLatin1String(key)).isString()) return std::nullopt;
    for (const char* key : {"on", "orgOff"})
        if (!o.value(QLatin1String(key)).isBool()) return std::nullopt;
    return ToolboxTool{o.value(QLatin1String("id")).toString(), o.value(QLatin1String("title")).toString(),
                       o.value(QLatin1String("touches")).toString(), o.value(QLatin1String("on")).toBool(),
                       o.value(QLatin1String("orgOff")).toBool()};
}

size_t qHash(const ToolboxTool& tool, size_t seed)
{
    return qHashMulti(seed, tool.id, tool.title, tool.touches, tool.on, tool.orgOff);
}

// Goes by the name, so the title sent for "chat" isn't used here.
QString ToolboxAgent::shownTitle() const
{
    if (name == QLatin1String("chat")) return Mirel::name() + QStringLiteral(", Chat and calls");
    return title;
}

std::optional<ToolboxAgent> ToolboxAgent::decode(const QJsonObject& o)
{
    if (!o.value(QLatin1String("name")).isString() || !o.value(QLatin1String("title")).isString() ||
        !o.value(QLatin1String("mission")).isBool() || !o.value(QLatin1String("tools")).isArray())
        return std::nullopt;
    ToolboxAgent agent{o.value(QLatin1String("name")).toString(), o.value(QLatin1String("title")).toString(),
                       o.value(QLatin1String("mission")).toBool(), {}};
    // An empty tools array is valid and gives an agent without tools; shown() is what leaves such
    // agents out.
    for (const QJsonValue& v : o.value(QLatin1String("tools")).toArray()) {
        if (!v.isObject()) return std::nullopt;
        const std::optional<ToolboxTool> tool = ToolboxTool::decode(v.toObject());
        if (!tool) return std::nullopt;
        agent.tools << *tool;
    }
    return agent;
}

std::optional<QList<ToolboxAgent>> ToolboxAgent::decodeReply(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue list = doc.object().value(QLatin1String("agents"));
    if (!list.isArray()) return std::nullopt;
    // An empty "agents" array ends as an empty list, which differs from the nullopt of a bad
    // reply.
    QList<ToolboxAgent> out;
    for (const QJsonValue& v : list.toArray()) {
        if (!v.isObject()) return std::nullopt;
        const std::optional<ToolboxAgent> agent = decode(v.toObject());
        if (!agent) return std::nullopt;
        out << *agent;
    }
    return out;
}

QList<ToolboxAgent> ToolboxAgent::shown(const QList<ToolboxAgent>& agents)
{
    QList<ToolboxAgent> out;
    for (const ToolboxAgent& a : agents)
        if (!a.tools.isEmpty()) out << a;
    std::stable_sort(out.begin(), out.end(), [](const ToolboxAgent& a, const ToolboxAgent& b) {
        const bool aChat = a.name == QLatin1String("chat");
        const bool bChat = b.name == QLatin1String("chat");
        if (aChat != bChat) return aChat;
        // Two "chat" entries must count as equal: answering true both ways round would break the
        // strict ordering the sort requires.
        if (aChat) return false;
        // Comparing as UCS-4 matters beyond the 16-bit range: U+1F600 sorts after U+FF01 here,
        // while its first UTF-16 unit, 0xD83D, would put it before.
        return a.shownTitle().toUcs4() < b.shownTitle().toUcs4();
    });
    return out;
}

size_t qHash(const ToolboxAgent& agent, size_t seed)
{
    size_t h = qHashMulti(seed, agent.name, agent.title, agent.mission);
    // Each tool's hash seeds the next, so the order of the tools counts, as it does in the list's
    // equality.
    for (const ToolboxTool& t : agent.tools) h = qHash(t, h);
    return h;
}
