#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamChatAttachment.h"
#include "teamchat/TeamQuote.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class AgentStore;
class TeamChatState;

// What the message box does, without the box: mentions, whether there is
// something to send, sending or queueing, and filling the window's one
// attachment slot from a file. Main thread only.
namespace Composing {

using Member = MembersLinks::Member;

// The members a mention being typed at the end of the text could name.
QList<Member> suggestions(const QString& text, const QList<Member>& members);
// The text with its last space-separated piece replaced by "@name" and one space.
QString pick(const QString& text, const QString& name);
bool canSend(const QString& text, const std::optional<TeamChatAttachment>& attachment);

enum class Submitted { nothing, sent, queued, refused };
struct SubmitResult {
    Submitted outcome = Submitted::nothing;
    QString notice;  // why a refused message stayed in the box
};
// Sends the chat's box, or queues it while the chat is busy (asked as the send
// asks it, at the moment of sending). The quote leaves with a message that went
// out or was queued; a refused one keeps text, attachment and quote.
SubmitResult submit(const ChatID& chat, AgentStore& store, TeamChatState& state);

// Extensions (lower case) read as pictures, and those refused outright.
const QStringList& pictureExtensions();
const QStringList& refusedExtensions();
// How much of a text file is read.
constexpr qint64 textLimit = 200000;

// The file as a picture re-encoded as PNG; nothing when it cannot be decoded.
std::optional<TeamChatAttachment> readPicture(const QString& path);
// The file's first 200,000 bytes as UTF-8 text, a cut inside a character moved
// back to the last whole one; nothing when unreadable or not UTF-8.
std::optional<TeamChatAttachment> readText(const QString& path);
// Attaches the file by its extension; whether it was attached.
bool attach(const QString& path, TeamChatState& state);
// Takes the first local file of a drop (true) and attaches it, logging a file
// that cannot be attached; false when no item is a file.
bool drop(const QList<QUrl>& urls, TeamChatState& state);

// The file panel's message for a picture or a text file.
QString panelMessage(bool images, const QString& placeholder);
// The chip's second line: "Picture" or the character count.
QString chipCaption(const TeamChatAttachment& attachment);
// The quote bar's two lines and symbol.
QString quoteTitle(const TeamQuote& quote);
QString quoteLine(const TeamQuote& quote);
QString quoteSymbol(const TeamQuote& quote);

}  // namespace Composing
