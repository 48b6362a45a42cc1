#pragma once
#include <QString>
#include <optional>

class Location;
class MacAccess;

// What the Assistant, Location and Chief of Staff panes show, as data: the
// rows present, their texts and whether they can be used. The panes only put
// these into their widgets.
namespace DataPanes {

struct Assistant {
    bool configured = false;           // the on/off switch and "Set up again"/"Disconnect"; else the set-up button
    bool enabled = false;
    QString status;
    std::optional<QString> bot;        // "@name"
    std::optional<QString> owner;      // "Talks to"
    QString forget;                    // the forget-owner button, with the owner's name
    bool keepAwake = false;
    bool drafts = false;
    bool briefs = false;
    bool digests = false;
    QString account;                   // "Connected" or "Not connected"
    QString footer;
    // "New conversation" and the brief and report switches need the bridge on.
    bool needsOnUsable() const { return enabled; }
    bool operator==(const Assistant&) const = default;
};
// From the Telegram bridge, the stored switches and the assistant's name.
Assistant assistant();
QString assistantFooter(bool configured, const QString& name);

struct LocationRows {
    QString label;
    bool allowButton = false;  // "Allow Location…"
    bool share = false;
    bool shareUsable = false;
    bool operator==(const LocationRows&) const = default;
};
LocationRows location(const Location& location);
QString locationFooter();

struct Chief {
    bool shown = false;  // the labs switch is on
    QString calendar;
    bool allowCalendar = false;  // "Allow Calendar…"
    QString mail;
    bool allowMail = false;  // "Allow the mail program…"
    bool operator==(const Chief&) const = default;
};
Chief chief(bool labsOn, const MacAccess& access);
QString chiefFooter();

}  // namespace DataPanes
