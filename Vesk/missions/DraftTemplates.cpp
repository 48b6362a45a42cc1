/*
 * Fills mission drafts from ready-made templates and sorts those templates into gallery tabs. Each
 * entry of templates() carries a function that writes straight into the draft it is given; fields
 * it does not set keep what they held. A word in braces, such as {product}, stands for the entry
 * in `blanks` that starts with the same word. Tabs refer to templates by id, and templateNamed()
 * turns an id back into its template.
 */
#include "missions/DraftTemplates.h"

#include "missions/MissionDraft.h"

#include "missions/TemplateSites.h"

namespace {

using Draft = MissionDraft;
using Row = MissionDraft::Satellite;
using Blank = MissionDraft::Blank;

// Builds one agent inside an expression. The parameter is a plain function pointer, so the lambdas
// passed in can't capture anything.
Row row(void (*fill)(Row&))
{
    Row r;
    fill(r);
    return r;
}

// The name may be empty; the roster tile then shows "new agent". Sources are left for the caller
// to add.
Row named(const QString& name, const QString& model)
{
    Row r;
    r.name = name;
    r.model = model;
    return r;
}

// The common shape of the one-agent templates that run daily. It replaces the draft's whole agent
// list, and row 5 of MissionDraft::schedules() is "Every day"; the time of day stays the draft's
// own.
void follow(Draft& d, const QString& title, const QString& brief, const Row& only)
{
    d.kind = QStringLiteral("orbit");
    d.title = title;
    d.brief = brief;
    d.satellites = {only};
    d.schedule = 5;
}

void reddit(Draft& d)
{
    // The comma makes this two sources: the agent editor opens with one row for each subreddit.
    follow(d, QStringLiteral("Reddit: "), QStringLiteral("What people are excited or angry about, top threads first."),
           row([](Row& r) { r.reddit = QStringLiteral("ClaudeAI, LocalLLaMA"); }));
}

void hn(Draft& d)
{
    // hn holds a single search phrase, which the editor shows as one row.
    follow(d, QStringLiteral("Hacker News: "),
           QStringLiteral("Launches and threads with real discussion; skip low-vote noise."),
           row([](Row& r) { r.hn = QStringLiteral("AI agents"); }));
}

void changelog(Draft& d)
{
    follow(d, QStringLiteral("Releases: "), QStringLiteral("New versions and what changed. Name version numbers."),
           row([](Row& r) { r.web = TemplateSites::changelog(); }));
}

// Three agents with one source each, so that each can be edited or removed without touching the
// others.
void team(Draft& d)
{
    d.kind = QStringLiteral("orbit");
    d.title = QString();
    d.brief = QStringLiteral("The few things that matter most across all three.");
    Row r = named(QStringLiteral("reddit"), QStringLiteral("sonnet"));
    r.reddit = QStringLiteral("ClaudeAI");
    Row h = named(QStringLiteral("hn"), QStringLiteral("sonnet"));
    h.hn = QStringLiteral("Claude");
    Row w = named(QStringLiteral("web"), QStringLiteral("sonnet"));
    w.web = QStringLiteral("Anthropic news this week");
    // The order matters: with more than one agent, the roster marks the first as lead, here the
    // reddit one.
    d.satellites = {r, h, w};
    d.schedule = 5;
}

void heartbeat(Draft& d)
{
    d.kind = QStringLiteral("heartbeat");
    d.title = QStringLiteral("Heartbeat");
    d.brief = QStringLiteral("Checks that Claude answers. No tools, no search.");
    // The agent has no source at all, in line with the brief's "no search".
    d.satellites = {named(QString(), QStringLiteral("haiku"))};
    // Row 2 is "Every 30 minutes".
    d.schedule = 2;
}

void package(Draft& d)
{
    d.kind = QStringLiteral("watch");
    d.title = QStringLiteral("Package {tracking}");
    // The first string is the word used in braces in the title, the brief and the agent's source
    // below; rename it in all of them together.
    d.blanks = {Blank{QStringLiteral("tracking"), QStringLiteral("USPS tracking number"),
                      QStringLiteral("EB123456789CN, or 9400 1112 \u2026"), QString()}};
    d.brief = QStringLiteral("USPS tracking number {tracking}. Report the latest scan and where it is; for a domestic "
                             "number, give the ")
        + TemplateSites::postal() + QStringLiteral(" link.");
    // The text for the condition that ends the watch; the three templates of kind "watch" set it,
    // the others leave the draft's value alone.
    d.until = QStringLiteral("it shows delivered");
    Row r = named(QString(), QStringLiteral("haiku"));
    // The placeholder itself is the source, so the number typed for the blank has to reach the
    // agent's fields as well as the texts.
    r.track = QStringLiteral("{tracking}");
    d.satellites = {r};
    // Every 30 minutes again, as for the heartbeat.
    d.schedule = 2;
}

void price(Draft& d)
{
    d.kind = QStringLiteral("watch");
    d.title = QStringLiteral("Price: {product}");
    // {product} appears in the title, the brief and both searches, {price} only in the end
    // condition.
    d.blanks = {Blank{QStringLiteral("product"), QStringLiteral("Product"),
                      QStringLiteral("M5 MacBook Air 13-inch, 16 GB, 512 GB"), QString()},
                Blank{QStringLiteral("price"), QStringLiteral("Tell me when it's below"), QStringLiteral("$900"),
                      QString()}};
    d.brief = QStringLiteral("The price of {product} (the exact model) at Amazon and Walmart. Report both prices and "
                             "which is lower; ignore used, refurbished and other models.");
    d.until = QStringLiteral("either one is below {price}");
    Row a = named(QStringLiteral("amazon"), QStringLiteral("sonnet"));
    // The site: term keeps this agent's search to one shop; the second agent runs the same search
    // on the other, so each price comes from its own agent.
    a.web = QStringLiteral("{product} price site:") + TemplateSites::amazon();
    Row w = named(QStringLiteral("walmart"), QStringLiteral("sonnet"));
    w.web = QStringLiteral("{product} price site:") + TemplateSites::walmart();
    d.satellites = {a, w};
    // Row 4 is "Every 4 hours".
    d.schedule = 4;
}

void page(Draft& d)
{
    d.kind = QStringLiteral("watch");
    d.title = QStringLiteral("Page watch");
    // {url} is used in the brief and as the agent's source, {words} only in the end condition.
    d.blanks = {Blank{QStringLiteral("url"), QStringLiteral("Page"), QStringLiteral("https://\u2026"), QString()},
                Blank{QStringLiteral("words"), QStringLiteral("Until it says"), QStringLiteral("back in stock"),
                      QString()}};
    d.brief = QStringLiteral("Whether {url} has changed in a way that matters.");
    d.until = QStringLiteral("the page says {words}");
    // The source is the bare address from the blank, with no search words around it.
    d.satellites = {row([](Row& r) { r.web = QStringLiteral("{url}"); })};
    // Row 3 is "Every hour".
    d.schedule = 3;
}

void day(Draft& d)
{
    d.kind = QStringLiteral("orbit");
    d.title = QStringLiteral("My day");
    d.brief = QStringLiteral("Today's meetings and the mail that needs a reply, shortest first.");
    // `mine` is a flag, not a text, so this template has no blanks to fill in.
    d.satellites = {row([](Row& r) { r.mine = true; })};
    d.schedule = 5;
}

void officer(Draft& d)
{
    d.kind = QStringLiteral("orbit");
    d.title = QString();
    // The one template that sets a role, a circle and plugins; a draft changed to another template
    // afterwards would keep them, because no other function here resets them.
    d.role = QStringLiteral("CMO");
    d.circle = QStringLiteral("Tromble");
    d.blanks = {Blank{QStringLiteral("job"), QStringLiteral("Standing job"),
                      QStringLiteral("research 5 prospects a day and draft a first message to each"), QString()}};
    d.brief = QStringLiteral("Your standing job: {job}. Drafts only; ask me for anything that sends, pays or publishes.");
    d.plugins = {QStringLiteral("sales")};
    // A default agent without sources: the work comes from the standing job in the brief.
    d.satellites = {Row()};
    d.schedule = 5;
}

// No schedule is set because builtSchedule() ignores the repeat row for kind "task" and looks only
// at startNow and startAt.
void task(Draft& d)
{
    d.kind = QStringLiteral("task");
    d.title = QStringLiteral("Research: {question}");
    d.blanks = {Blank{QStringLiteral("question"), QStringLiteral("What to find out"),
                      QStringLiteral("which Mac mini is best for running Tromble all day"), QString()}};
    d.brief = QStringLiteral("Find out {question}. Sources and a short answer.");
    d.satellites = {row([](Row& r) { r.web = QStringLiteral("{question}"); })};
}

}  // namespace

const QList<DraftTemplates::Template>& DraftTemplates::templates()
{
    // Ids must be unique: templateNamed() returns the first match, and two templates with the same
    // id compare equal. The blank entry's function does nothing, so it leaves the draft as it
    // finds it.
    static const QList<Template> table{
        {QStringLiteral("blank"), QStringLiteral("Blank mission"), QStringLiteral("square.dashed"),
         QStringLiteral("Start from nothing"), [](Draft&) {}},
        {QStringLiteral("reddit"), QStringLiteral("Follow subreddits"), QStringLiteral("text.bubble"),
         QStringLiteral("Top posts every morning"), reddit},
        {QStringLiteral("hn"), QStringLiteral("Follow Hacker News"), QStringLiteral("flame"),
         QStringLiteral("A search plus the front page"), hn},
        {QStringLiteral("changelog"), QStringLiteral("Follow a changelog"), QStringLiteral("shippingbox"),
         QStringLiteral("A page read as is, new entries only"), changelog},
        {QStringLiteral("team"), QStringLiteral("Research team"), QStringLiteral("person.3"),
         QStringLiteral("Reddit, HN and the web, one report"), team},
        {QStringLiteral("heartbeat"), QStringLiteral("Heartbeat"), QStringLiteral("heart.text.square"),
         QStringLiteral("Is Claude answering? One tiny ping, next to no tokens"), heartbeat},
        {QStringLiteral("package"), QStringLiteral("Watch a package"), QStringLiteral("shippingbox.and.arrow.backward"),
         QStringLiteral("Tells you when it moves, stops when delivered"), package},
        {QStringLiteral("price"), QStringLiteral("Watch a price"), QStringLiteral("tag"),
         QStringLiteral("Amazon and Walmart, until it drops below your number"), price},
        {QStringLiteral("page"), QStringLiteral("Watch a page"), QStringLiteral("doc.text.magnifyingglass"),
         QStringLiteral("Until it says what you're waiting for"), page},
        {QStringLiteral("day"), QStringLiteral("My day"), QStringLiteral("sun.max"),
         QStringLiteral("Your calendar and inbox, each morning"), day},
        {QStringLiteral("officer"), QStringLiteral("Officer"), QStringLiteral("person.crop.square"),
         QStringLiteral("A role with a department's skills"), officer},
        {QStringLiteral("task"), QStringLiteral("One-off research"), QStringLiteral("magnifyingglass"),
         QStringLiteral("Runs once, reports, done"), task},
    };
    return table;
}

const QList<DraftTemplates::Group>& DraftTemplates::groups()
{
    // Each id must exist in templates(), and a template listed in no tab would not show up here.
    // At present every template stands in exactly one tab. The colour is a function of the tone,
    // not a fixed value, so one entry serves all tones.
    static const QList<Group> tabs{
        {QStringLiteral("Blank"), Palette::lead, {QStringLiteral("blank")}},
        {QStringLiteral("Follow"), Palette::orbit,
         {QStringLiteral("reddit"), QStringLiteral("hn"), QStringLiteral("changelog"), QStringLiteral("team")}},
        {QStringLiteral("Watch"), Palette::watch,
         {QStringLiteral("package"), QStringLiteral("price"), QStringLiteral("page"), QStringLiteral("heartbeat")}},
        {QStringLiteral("Once"), Palette::task, {QStringLiteral("task")}},
        {QStringLiteral("You"), Palette::chat, {QStringLiteral("day")}},
        {QStringLiteral("Roles"), Palette::officer, {QStringLiteral("officer")}},
    };
    return tabs;
}

// Returns a copy, or nothing for an unknown id; the match is exact.
std::optional<DraftTemplates::Template> DraftTemplates::templateNamed(const QString& id)
{
    for (const Template& t : templates())
        if (t.id == id) return t;
    return std::nullopt;
}
