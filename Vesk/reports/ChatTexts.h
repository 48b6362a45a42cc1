#pragma once
#include <QString>

// The fixed texts of the conversation pane, the mission chat and their composer.
namespace ChatTexts {

inline QString notRecorded() { return QStringLiteral("(not recorded for older meetings)"); }
inline QString inTheRoom() { return QStringLiteral("In the room:"); }
inline QString backgroundNote() { return QStringLiteral("It works in the background, so you can close this window."); }
inline QString screenshotCaption() { return QStringLiteral("Screenshot attached. Ask about it and press Enter."); }
inline QString holdToTalk() { return QStringLiteral("Hold to talk, let go to send"); }
inline QString sendHelp() { return QStringLiteral("Send (Enter)"); }
inline QString invitation()
{
    return QStringLiteral("Ask about these reports: what matters, what to read first, what it means for you.");
}
// A reply to a conversation whose turns have no session to continue.
inline QString cannotContinue()
{
    return QStringLiteral("This chat can't be continued, so your message was not sent. Start a new chat to send it.");
}
// A chat about a mission whose background could not be handed over.
inline QString notStarted() { return QStringLiteral("The chat could not be started, so your message was not sent."); }

}  // namespace ChatTexts
