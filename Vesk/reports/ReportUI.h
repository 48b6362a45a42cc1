// reports/: runs, reports, conversations and meetings as the hub shows them: run
// snapshots and texts, report cards, the conversation pane and its composer, the
// assistant's lists and the meeting set-up.

#pragma once
#include "app/Fuel.h"
#include "reports/RunSnapshot.h"

#include <QList>
#include <QObject>
#include <functional>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
struct Agent;

// A mission report card's own state (whether its details popover is open) and
// everything the card shows or does that needs no window: the title and
// preview taken from the report's text, the kind label, the fuel totals, which
// controls it offers, and its forward and reply actions.
class ReportUI : public QObject {
    Q_OBJECT
public:
    explicit ReportUI(QObject* parent = nullptr) : QObject(parent) {}

    bool details() const { return m_details; }
    void setDetails(bool open);
    void toggleDetails() { setDetails(!m_details); }

    // --- derived from the report text ---
    // The report's non-empty lines, each trimmed of spaces and tabs.
    static QStringList lines(const std::optional<QString>& result);
    // One line without its leading marks, numbers and bold markers; a link
    // becomes its text and a bare web address goes.
    static QString clean(const QString& line);
    // The first line cleaned, at most 140 characters as the user sees them.
    static std::optional<QString> subject(const std::optional<QString>& result);
    // The first two lines cleaned and joined by " · ", at most 220 characters.
    static std::optional<QString> snippet(const std::optional<QString>& result);
    // The text without its leading blank lines and the subject line.
    static QString bodyWithoutSubject(const QString& text, const std::optional<QString>& result);
    // The member's name, else "Report", "Done", "Changed", "Check" or "Pull".
    static QString label(const RunSnapshot& run);

    // --- the author ---
    static QString authorName(const QString& author);  // "Agent" when empty
    static QString authorIcon(const QString& author);

    // --- fuel ---
    // The run's and its members' tokens and dollars; a member's dollars come
    // from its meta.json ("total_cost_usd"), 0 when that is missing or malformed.
    static Fuel fuelTotal(const RunSnapshot& run, const QList<RunSnapshot>& members);
    static QString fuelText(const Fuel& fuel, bool inTokens);
    static QString totalText(const RunSnapshot& run, const QList<RunSnapshot>& members, bool inTokens);
    // "From 2 agents: scout, second", names of members without one left out.
    static QString membersTitle(const QList<RunSnapshot>& members);
    static QString memberName(const RunSnapshot& member);  // its satellite, else "agent"

    // --- controls ---
    // A member's own report and a heartbeat run take neither rating nor replies.
    static bool offersRating(const RunSnapshot& run);
    static bool offersReplies(const RunSnapshot& run, bool hasReply);
    static QStringList quickReplies();
    static QString workingText(const std::optional<QString>& kind);

    // --- forward ---
    static void pasteIntoClaude(const RunSnapshot& run);
    static QString telegramText(const RunSnapshot& run);
    static void copy(const RunSnapshot& run);

    // --- the mission page's reply action ---
    // "Mar 5, 2026 at 14:05", or the run id without a date.
    static QString when(const Run& run);
    // The mission chat a reply goes to: `toChat(draft)` opens it with `draft` in
    // its field, `toChat(nothing)` opens it after a message about the mission went out.
    using ToChat = std::function<void(const std::optional<QString>& draft)>;
    // An empty text opens the chat with "About your report of <when>: ", any other
    // text starts a chat about the mission at once. `started` hears the new run's
    // id, or nothing when none started.
    static void replyTo(AgentStore& store, const Agent& agent, const Run& run, const QString& text, const ToChat& toChat,
                        std::function<void(const std::optional<QString>&)> started = {});

Q_SIGNALS:
    void detailsChanged(bool open);

private:
    bool m_details = false;
};
