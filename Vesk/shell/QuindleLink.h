#pragma once
#include "app/Flavor.h"
#include "teamchat/TeamChat.h"
#include "teamchat/ChatID.h"
#include "teamchat/list/TeamChatStart.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class AgentStore;

// Links of the edition's own scheme: building them (and the copyable chat
// identifiers) for team chat's chat menu, and routing an incoming link into
// team chat. Names and ids in a link's path are percent-encoded when built and
// decoded when routed, so a name with a space, a "/" or a "#" survives the trip.
class QuindleLink : public QObject {
    Q_OBJECT
public:
    static QuindleLink& shared();

    // As ChatLinks builds them, over the routes' direct chats.
    static QString scheme();
    static QString scheme(Flavor flavor);
    static std::optional<QString> link(const ChatID& chat, const AgentStore& store);
    static QString ident(const ChatID& chat, const AgentStore& store);
    // Routes a link of our scheme into team chat; any other is ignored unlogged. A
    // mission is named by its folder name or the title the user sees; a mission or a
    // direct chat that is not there is said in the log and a notice, and opens nothing.
    static void open(const QUrl& url);

    // What is wrong with `text` as a link of this edition, in the user's words (for
    // standard error, the log or a notice); nothing when it leads somewhere. The
    // scheme is read without case, as every URL's is.
    static std::optional<QString> mistake(const QString& text);

    // An incoming link as text, from the desktop or a second launch: opened when it
    // leads somewhere, else its mistake said in the log and a notice.
    void handle(const QString& text);

    // Where links lead: team chat's entry points. Tests stand in for team chat.
    struct Routes {
        std::function<void(std::optional<ChatID>)> openTeamChat;
        std::function<void(const QStringList& picks)> newTeamChat;
        std::function<QList<TeamChatStart::DirectChatIDs>(const AgentStore& store)> listedDirectChats;
        std::function<void(const QString& text)> notice;  // a link to nothing says so
        static Routes entries();
    };
    // Nothing restores team chat's own.
    static void setRoutesForTesting(std::optional<Routes> routes);

private:
    using QObject::QObject;
};
