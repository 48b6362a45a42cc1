#pragma once
#include "agents/Run.h"
#include "base/Later.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <utility>
#include <qcoro/qcorotask.h>

namespace Telegram {

class BotApi;
class Group;
class Link;
class Owed;
class Turns;
struct Switches;

// Finished work pushed to the owner: owed answers, pull answers, digests and
// checks, each routed to the private chat, the group or a mission's topic; the
// brief written once a burst of reports has settled; the rating taps.
class Reports : public QObject {
public:
    Reports(BotApi& api, const Link& link, Owed& owed, Turns& turns, Group& group, const Switches& switches,
            const Later::Schedule& schedule);

    // Runs that left "working" (agent folder name, run): owed answers, pull
    // answers, digests and checks are posted; a brief is scheduled after reports.
    void runsEnded(const QList<std::pair<QString, Run>>& ended);
    // Owes the answer of run `runID` under `label`; a run the store already saw end
    // (its folder can report its end before the engine names it) is answered at once.
    void oweRun(const QString& runID, const QString& label);
    // Starts a brief across the missions; false when there is nothing to brief.
    bool brief(bool everything);
    // Sends the text, made plain, to the owner's private chat.
    void share(const QString& text);
    // A tap on a report's rating keyboard.
    QCoro::Task<> rated(QJsonObject query);
    // A mission's title, the persona's name for "chat", else the folder name capitalised.
    static QString missionLabel(const QString& name);

private:
    // (Re)starts the 90 seconds after which the brief is written.
    void scheduleBrief();

    BotApi& m_api;
    const Link& m_link;
    Owed& m_owed;
    Turns& m_turns;
    Group& m_group;
    const Switches& m_switches;
    const Later::Schedule& m_schedule;
    std::unique_ptr<QObject> m_briefTimer;
};

}  // namespace Telegram
