#include "shell/QuindleLink.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Log.h"
#include "teamchat/view/TeamChatWindow.h"

namespace {

std::optional<QuindleLink::Routes>& testRoutes()
{
    static std::optional<QuindleLink::Routes> routes;
    return routes;
}

QuindleLink::Routes routes()
{
    return testRoutes() ? *testRoutes() : QuindleLink::Routes::entries();
}

QList<Entries::DirectChat> directChats(const AgentStore& store)
{
    return routes().directChats(store);
}

QString encoded(const QString& part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// The person of a direct chat whose only member is a person.
std::optional<Person> personOf(const QString& dmID, const AgentStore& store)
{
    for (const Entries::DirectChat& chat : directChats(store)) {
        if (chat.id != dmID) continue;
        if (chat.members.size() != 1) return std::nullopt;
        return People::shared().personFor(chat.members.first());
    }
    return std::nullopt;
}

// The path's parts, decoded, without empty ones (so "/" separators fall away).
QStringList components(const QUrl& url)
{
    QStringList out;
    for (const QString& part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out << QUrl::fromPercentEncoding(part.toUtf8());
    return out;
}

}  // namespace

QuindleLink& QuindleLink::shared()
{
    static QuindleLink* link = new QuindleLink;
    return *link;
}

QString QuindleLink::scheme(Flavor flavor)
{
    switch (flavor) {
    case Flavor::ostrilla: return QStringLiteral("quindle");
    case Flavor::tavlin: return QStringLiteral("tavlin");
    case Flavor::tromble: break;
    }
    return QStringLiteral("tromble");
}

QString QuindleLink::scheme()
{
    return scheme(Flavor::current());
}

std::optional<QString> QuindleLink::link(const ChatID& chat, const AgentStore& store)
{
    const QString base = scheme() + QStringLiteral("://");
    switch (chat.kind) {
    case ChatID::Kind::mission: return base + QStringLiteral("chat/mission/") + encoded(chat.value);
    case ChatID::Kind::meeting: return std::nullopt;
    case ChatID::Kind::mirel: return base + QStringLiteral("chat/mirel");
    case ChatID::Kind::dm:
        if (const auto person = personOf(chat.value, store)) return base + QStringLiteral("agent/") + encoded(person->id);
        return base + QStringLiteral("chat/dm/") + encoded(chat.value);
    }
    return std::nullopt;
}

QString QuindleLink::ident(const ChatID& chat, const AgentStore& store)
{
    switch (chat.kind) {
    case ChatID::Kind::mission: return QStringLiteral("mission:") + chat.value;
    case ChatID::Kind::meeting: return QStringLiteral("meeting:") + chat.value;
    case ChatID::Kind::mirel: return QStringLiteral("mirel");
    case ChatID::Kind::dm:
        if (const auto person = personOf(chat.value, store)) return person->id;
        return QStringLiteral("dm:") + chat.value;
    }
    return {};
}

void QuindleLink::open(const QUrl& url)
{
    if (url.scheme() != scheme()) return;
    const QStringList parts = components(url);
    const QString first = parts.value(0);
    const std::optional<QString> second = parts.size() > 1 ? std::optional(parts.at(1)) : std::nullopt;
    // Encoded, so a line break in a link cannot forge a log line.
    Log::line(QStringLiteral("link: ") + QString::fromLatin1(url.toEncoded()));

    const Routes to = routes();
    const QString host = url.host();
    if (host == QLatin1String("chat")) {
        if (parts.isEmpty()) return;
        if (first == QLatin1String("mirel")) to.openTeamChat(ChatID::mirel());
        else if (first == QLatin1String("mission") && second) to.openTeamChat(ChatID::mission(*second));
        else if (first == QLatin1String("dm") && second) to.openTeamChat(ChatID::dm(*second));
        return;
    }
    if (host == QLatin1String("agent") && !parts.isEmpty()) {
        to.openTeamChat(std::nullopt);
        const QString contact = QStringLiteral("person:") + first;
        for (const Entries::DirectChat& chat : to.directChats(AgentStore::shared())) {
            if (chat.members == QStringList{contact}) {
                to.openTeamChat(ChatID::dm(chat.id));
                return;
            }
        }
        if (People::shared().person(first)) to.newTeamChat({contact});
    }
}

void QuindleLink::handle(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return;
    // Exactly our scheme: the URL itself would accept any case.
    if (!text.startsWith(scheme() + QLatin1Char(':'))) return;
    open(url);
}

QuindleLink::Routes QuindleLink::Routes::entries()
{
    return {[](std::optional<ChatID> chat) { TeamChat::open(chat); }, Entries::newTeamChat, Entries::directChats};
}

void QuindleLink::setRoutesForTesting(std::optional<Routes> routes)
{
    testRoutes() = std::move(routes);
}
