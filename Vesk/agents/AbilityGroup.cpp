/*
 * Holds the fixed table that ties each ability switch to the exact engine tool names it covers.
 * The table is built on the first call to all(), and later calls return a reference to that same
 * list, so callers share one copy and cannot change it. No tool name appears in two groups, so
 * switching one group leaves the tools of the others alone.
 */
#include "agents/AbilityGroup.h"

const QList<AbilityGroup>& AbilityGroup::all()
{
    // Each row fills id, title, detail and tools by position. The first three are all strings, so
    // swapping two still compiles. Groups may share a server prefix: weather and packages both use
    // mcp__vesk-tools__, so full tool names tell them apart, not the prefix.
    static const QList<AbilityGroup> groups{
        {QStringLiteral("web"), QStringLiteral("Web"), QStringLiteral("Searches and reads web pages. Reads only."),
         {QStringLiteral("WebSearch"), QStringLiteral("WebFetch")}},
        {QStringLiteral("feeds"), QStringLiteral("Reddit and Hacker News"),
         QStringLiteral("Public feeds. Reads only, never posts."),
         {QStringLiteral("mcp__vesk-tools__reddit"), QStringLiteral("mcp__vesk-tools__hacker_news")}},
        {QStringLiteral("weather"), QStringLiteral("Weather"), QStringLiteral("Open-Meteo, for the place named."),
         {QStringLiteral("mcp__vesk-tools__weather")}},
        {QStringLiteral("location"), QStringLiteral("Location"),
         QStringLiteral("Your location (GeoClue) and map search: places nearby, travel times."),
         {QStringLiteral("mcp__vesk-tools__nearby"), QStringLiteral("mcp__vesk-tools__travel_time")}},
        {QStringLiteral("calendar"), QStringLiteral("Calendar"),
         QStringLiteral("Reads the calendars on this computer: events, free time."),
         {QStringLiteral("mcp__vesk-mac__calendar_events"), QStringLiteral("mcp__vesk-mac__free_time")}},
        {QStringLiteral("mail"), QStringLiteral("Mail"),
         QStringLiteral("Reads the mail in your mail program and writes drafts there. Never sends."),
         {QStringLiteral("mcp__vesk-mac__mail_recent"), QStringLiteral("mcp__vesk-mac__mail_read"),
          QStringLiteral("mcp__vesk-mac__mail_search"), QStringLiteral("mcp__vesk-mac__mail_draft")}},
        {QStringLiteral("packages"), QStringLiteral("USPS packages"),
         QStringLiteral("Tracks packages with your USPS keys."), {QStringLiteral("mcp__vesk-tools__track_package")}},
        {QStringLiteral("memory"), QStringLiteral("Memory"),
         QStringLiteral("Remembers between chats, in their own memory on this computer."),
         {QStringLiteral("mcp__vesk-memory__remember"), QStringLiteral("mcp__vesk-memory__recall"),
          QStringLiteral("mcp__vesk-memory__rewrite_memory"), QStringLiteral("mcp__vesk-memory__say_name")}},
    };
    return groups;
}
