/*
 * Checks links of the edition's own scheme and routes them into team chat. Text from outside
 * enters at handle, which asks mistake first and passes on only a link whose shape leads
 * somewhere; open then splits the path into decoded parts and chooses by host and first part.
 * Chats are opened through a Routes value fetched at each call, which tests can replace, and the
 * link builders take their list of direct chats from the same routes.
 */
#include "shell/QuindleLink.h"

#include "base/Owner.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Log.h"
#include "shell/MissionFlag.h"
#include "teamchat/list/ChatLinks.h"
#include "teamchat/list/TeamChatStart.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/Notice.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Holds the tests' routes, empty while team chat's own are in use. The static lives in a function
// so that it is made at first use and both its reader and its setter reach the same object.
std::optional<QuindleLink::Routes>& testRoutes()
{
    static std::optional<QuindleLink::Routes> routes;
    return routes;
}

QuindleLink::Routes routes()
{
    return testRoutes() ? *testRoutes() : QuindleLink::Routes::entries();
}

// The path's parts, decoded, without empty ones (so "/" separators fall away).
QStringList components(const QUrl& url)
{
    // The path is split while still encoded and each part decoded afterwards. "/mission/a%2Fb"
    // gives "mission" and "a/b"; decoding first would turn the name's own slash into a separator
    // and give three parts.
    QStringList out;
    for (const QString& part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out << QUrl::fromPercentEncoding(part.toUtf8());
    return out;
}

// A name from a link as the log takes it: a line break cannot forge a line.
QString encoded(const QString& name)
{
    // Spaces are left out of the encoding to keep the line readable: "a b", a line break and "c"
    // become "a b%0Ac".
    return QString::fromLatin1(QUrl::toPercentEncoding(name, " "));
}

// A link to something that is not there: said in the log and in a notice, and nothing opens.
void unknown(const QuindleLink::Routes& to, const QString& line, const QString& notice)
{
    Log::line(QStringLiteral("link: ") + line);
    to.notice(notice);
}

}  // namespace

QuindleLink& QuindleLink::shared()
{
    return Owner::current().get<QuindleLink>([] { return new QuindleLink; });
}

QString QuindleLink::scheme(Flavor flavor)
{
    return ChatLinks::scheme(flavor);
}

QString QuindleLink::scheme()
{
    return ChatLinks::scheme();
}

std::optional<QString> QuindleLink::link(const ChatID& chat, const AgentStore& store)
{
    return ChatLinks::link(chat, store, routes().listedDirectChats);
}

QString QuindleLink::ident(const ChatID& chat, const AgentStore& store)
{
    return ChatLinks::ident(chat, store, routes().listedDirectChats);
}

void QuindleLink::open(const QUrl& url)
{
    if (url.scheme() != scheme()) return;
    const QStringList parts = components(url);
    const QString first = parts.value(0);
    // Kept apart from an empty string, so a link that ends after "mission" or "dm" matches neither
    // branch below.
    const std::optional<QString> second = parts.size() > 1 ? std::optional(parts.at(1)) : std::nullopt;
    // Encoded, so a line break in a link cannot forge a log line.
    Log::line(QStringLiteral("link: ") + QString::fromLatin1(url.toEncoded()));

    const Routes to = routes();
    const QString host = url.host();
    if (host == QLatin1String("chat")) {
        if (parts.isEmpty()) return;
        if (first == QLatin1String("mirel")) {
            to.openTeamChat(ChatID::mirel());
        } else if (first == QLatin1String("mission") && second) {
            // By its folder name or the title the user sees; never an empty chat of a name nobody has.
            if (const std::optional<Agent> agent = MissionFlag::named(AgentStore::shared(), *second))
                to.openTeamChat(ChatID::mission(agent->name));
            else
                unknown(to, QStringLiteral("no mission named ") + encoded(*second),
                        QStringLiteral("No mission is named “%1”.").arg(*second));
        } else if (first == QLatin1String("dm") && second) {
            // The id comes from outside, so it must be one of the listed chats before a chat is
            // opened for it.
            const QList<TeamChatStart::DirectChatIDs> chats = to.listedDirectChats(AgentStore::shared());
            const bool known =
                std::any_of(chats.begin(), chats.end(), [&](const TeamChatStart::DirectChatIDs& c) { return c.id == *second; });
            if (known) to.openTeamChat(ChatID::dm(*second));
            else unknown(to, QStringLiteral("no chat ") + encoded(*second), QStringLiteral("There is no chat “%1”.").arg(*second));
        }
        return;
    }
    if (host == QLatin1String("agent") && !parts.isEmpty()) {
        // Team chat is opened without a chat first, so the window is asked for even when the
        // person turns out to have no chat and to be unknown.
        to.openTeamChat(std::nullopt);
        const QString contact = QStringLiteral("person:") + first;
        for (const TeamChatStart::DirectChatIDs& chat : to.listedDirectChats(AgentStore::shared())) {
            // The person must be the only member: for "ann" the list {"person:ann"} matches, while
            // a chat of Ann and someone else does not.
            if (chat.members == QStringList{contact}) {
                to.openTeamChat(ChatID::dm(chat.id));
                return;
            }
        }
        // With no direct chat yet, a new one is begun with this person picked, provided People
        // knows them.
        if (People::shared().person(first)) to.newTeamChat({contact});
    }
}

std::optional<QString> QuindleLink::mistake(const QString& text)
{
    const QString ours = scheme();
    const QString quoted = QStringLiteral("“") + text + QStringLiteral("”");
    static const QRegularExpression schemed(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (!schemed.match(text).hasMatch())
        return quoted + QStringLiteral(" is neither a flag nor a %1:// link").arg(ours);
    // Lowered by hand because this is the raw text; QUrl lowers the scheme itself when it parses.
    const QString given = text.section(QLatin1Char(':'), 0, 0).toLower();
    if (given != ours) {
        // Looks for another edition that owns the scheme, so the message can name it and the flag
        // that opens it, instead of only refusing the link.
        for (Flavor other : {Flavor::tromble, Flavor::ostrilla, Flavor::tavlin}) {
            if (scheme(other) != given) continue;
            return quoted + QStringLiteral(" is a link of %1, not of %2 (Vesk --edition=%3 opens it)")
                                .arg(other.name(), Flavor::current().name(), other.rawValue());
        }
        // arg works on the literal alone, not on the joined string, so a "%1" or "%20" inside the
        // user's text is left as typed.
        return quoted + QStringLiteral(" is not a %1:// link").arg(ours);
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        if (text.contains(QRegularExpression(QStringLiteral("\\s"))))
            return quoted + QStringLiteral(" is not a link: a space in a link is written %20");
        return quoted + QStringLiteral(" is not a link (") + url.errorString() + QLatin1Char(')');
    }
    const QStringList parts = components(url);
    const QString first = parts.value(0);
    const bool named = parts.size() > 1;
    // Mirrors the shapes that open acts on, so a new kind of link has to be added in both places.
    // Only the shape is judged: "chat/dm" without an id is a mistake, while an id that nobody has
    // passes here and is reported by open.
    const bool leads = url.host() == QLatin1String("chat")
                           ? first == QLatin1String("mirel") || (named && (first == QLatin1String("mission") || first == QLatin1String("dm")))
                           : url.host() == QLatin1String("agent") && !parts.isEmpty();
    if (leads) return std::nullopt;
    return quoted + QStringLiteral(" leads nowhere: links open %1://chat/mirel, %1://chat/mission/<name>, "
                                   "%1://chat/dm/<id> or %1://agent/<person>").arg(ours);
}

void QuindleLink::handle(const QString& text)
{
    if (const std::optional<QString> wrong = mistake(text)) {
        Log::line(QStringLiteral("link: ") + *wrong);
        routes().notice(*wrong);
        return;
    }
    // Parsed in the same strict mode as in mistake, so the link that was checked is the link that
    // is opened.
    open(QUrl(text, QUrl::StrictMode));
}

QuindleLink::Routes QuindleLink::Routes::entries()
{
    return {[](std::optional<ChatID> chat) { TeamChatWindows::open(chat); }, TeamChatWindows::newTeamChat, TeamChatStart::listedDirectChats,
            [](const QString& text) { Notice::show(text, 4); }};
}

void QuindleLink::setRoutesForTesting(std::optional<Routes> routes)
{
    testRoutes() = std::move(routes);
}
