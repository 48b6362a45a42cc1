/*
 * Turns the state of the Telegram bridge, the stored switches, location sharing and system access
 * into plain values for the settings panes. Nothing is kept between calls: each result is a
 * snapshot, so a pane has to call again after a change and can compare old and new with ==. The
 * footers are fixed texts; only the assistant's depends on its arguments.
 */
#include "settings/DataPanes.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "settings/Location.h"
#include "settings/MacAccess.h"
#include "telegram/Telegram.h"

namespace DataPanes {

Assistant assistant()
{
    const Defaults& defaults = Defaults::shared();
    Assistant a;
    a.configured = Telegram::configured();
    a.enabled = Telegram::enabled();
    a.status = Telegram::status();
    // A missing name and an empty one count alike, and the row stays unset. The sign is added
    // here, so "helper" becomes "@helper".
    if (const auto bot = Telegram::botName(); bot && !bot->isEmpty()) a.bot = QStringLiteral("@") + *bot;
    // Without an owner both the row and the button's text stay empty. An owner "Sam" gives a text
    // that begins "Forget Sam".
    if (const auto owner = Telegram::ownerName(); owner && !owner->isEmpty()) {
        a.owner = *owner;
        a.forget = QStringLiteral("Forget ") + *owner
                   + QStringLiteral(" (the next person to write becomes the owner)");
    }
    a.keepAwake = defaults.get(Telegram::keepAwakeKey);
    a.drafts = defaults.get(Telegram::draftsKey);
    a.briefs = defaults.get(Telegram::briefsKey);
    a.digests = defaults.get(Telegram::digestsKey);
    const auto business = Telegram::businessID();
    a.account = business && !business->isEmpty() ? QStringLiteral("Connected") : QStringLiteral("Not connected");
    // Chosen by configured, not by enabled: a bot that is set up but switched off still gets the
    // longer text.
    a.footer = assistantFooter(a.configured, Mirel::name());
    return a;
}

// The commands and menu paths are written out by hand, so a change to the bot's commands must be
// repeated here.
QString assistantFooter(bool configured, const QString& name)
{
    if (!configured)
        return name
               + QStringLiteral(" is your own Claude on this computer, on your phone, through a Telegram bot you make "
                                "in a minute. It runs your own Claude Code on your subscription; nothing is hosted, "
                                "and your Claude login never leaves the computer.");
    return QStringLiteral("To have ") + name
           + QStringLiteral(" draft replies in your own chats: in BotFather, /mybots → your bot → Bot Settings → "
                            "Business Mode → on; then in Telegram, Settings → Telegram Business → Chatbots → add "
                            "your bot and pick the chats. When someone writes, ")
           + name
           + QStringLiteral(" sends you a draft to send yourself; it never sends as you. Those messages go to your "
                            "Claude to write the draft.\n\n")
           + name
           + QStringLiteral(" is your own Claude on this computer, on your phone. Type or send a voice note to your "
                            "bot; it answers with the same Claude session, persona, tools and location as Talk to ")
           + name
           + QStringLiteral(", as text, plus a voice note when you spoke. Voice notes go through Whisper (base if "
                            "none is picked above). The first person to message the bot is the only one it answers. "
                            "Turns show in Chats. Your computer polls Telegram; nothing is exposed. Missions from the "
                            "phone: /missions, /pull <mission>, /ask <mission> <question>, /brief; scheduled runs "
                            "happen while the bot is on, Labs or not, and end in one brief.");
}

LocationRows location(const Location& location)
{
    LocationRows rows;
    rows.label = location.label();
    // The button and the switch's usability are opposites. share may still be true while the
    // switch is unusable, since losing access does not clear the stored choice.
    rows.allowButton = !location.allowed();
    rows.share = location.share();
    rows.shareUsable = location.allowed();
    return rows;
}

QString locationFooter()
{
    // The 10 minutes are Location::freshMs, 600 * 1000 ms, written out by hand; change both
    // together.
    return QStringLiteral(
        "For \"closest Chipotle\" and the like. While on, your neighbourhood and coordinates go into each agent's "
        "instructions (so to Claude with the request), refreshed every 10 minutes. Off, and the file is deleted.");
}

Chief chief(bool labsOn, const MacAccess& access)
{
    Chief c;
    // With Labs off the defaults go back, shown being false, and access is not asked about at all.
    if (!labsOn) return c;
    c.shown = true;
    c.calendar = access.calendarLabel();
    c.allowCalendar = access.calendar() != MacAccess::Calendar::fullAccess;
    c.mail = access.mailNote().isEmpty() ? QStringLiteral("Asked the first time Chief reads mail") : access.mailNote();
    // Access is told by comparing texts: the button goes only when the note is exactly the one
    // allowedNote gives.
    c.allowMail = access.mailNote() != MacAccess::allowedNote();
    return c;
}

QString chiefFooter()
{
    return QStringLiteral("Agents can read your calendar and inbox on this computer, and open drafts in your mail "
                          "program for you to send. Nothing is ever sent for you.");
}

}  // namespace DataPanes
