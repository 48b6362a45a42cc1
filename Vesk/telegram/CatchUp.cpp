/*
 * Settles, after a restart, what the saved record says is still owed to the owner. The record is
 * restored into the live Owed first, then the waiting runs and pulls are looked up in the agent
 * store. The finished ones go to the reports in one batch, before unanswered messages are queued
 * again. With no record, nothing happens at all.
 */
#include "telegram/CatchUp.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "base/Log.h"
#include "telegram/BotApi.h"
#include "telegram/Owed.h"
#include "telegram/Reports.h"
#include "telegram/Turns.h"

namespace Telegram {

void catchUp(Owed& owing, Turns& turns, Reports& reports, BotApi& api)
{
    const std::optional<Owed::Record> owed = Owed::read();
    if (!owed) return;
    owing.restore(*owed);

    AgentStore& store = AgentStore::shared();
    store.refresh();
    QList<std::pair<QString, Run>> finished;
    // The loop walks the record as it was read, so settling entries in the live Owed doesn't
    // disturb it. A run the store doesn't know is settled, or it would be waited for without end;
    // one still working stays owed.
    for (auto it = owed->waiting.cbegin(); it != owed->waiting.cend(); ++it) {
        std::optional<std::pair<QString, Run>> found;
        for (auto runs = store.runs().cbegin(); runs != store.runs().cend() && !found; ++runs)
            for (const Run& run : *runs)
                if (run.id == it.key()) {
                    found = std::pair(runs.key(), run);
                    break;
                }
        if (!found) {
            owing.settle(it.key());
            turns.saveOwed();
        } else if (found->second.status != QLatin1String("working")) {
            finished << *found;
        }
    }
    for (auto it = owed->pullSince.cbegin(); it != owed->pullSince.cend(); ++it) {
        std::optional<Agent> agent;
        for (const Agent& a : store.allMissions())
            if (a.name == it.key()) agent = a;
        if (!agent) continue;
        // Run ids carry whole seconds; the run /pull started may be stamped a little before it was asked.
        const QDateTime asked = QDateTime::fromSecsSinceEpoch(it->toSecsSinceEpoch(), Qt::UTC).addSecs(-2);
        // For a pull asked for at 10:00:05.7, `asked` is 10:00:03, so a run stamped 10:00:04 still
        // matches. Of the matching runs the newest counts, and while it is working it isn't
        // reported here.
        std::optional<Run> newest;
        QDateTime newestDate;
        for (const Run& run : store.missionState().pulls(*agent)) {
            const QDateTime date = run.date().value_or(QDateTime());
            if (!date.isValid() || date < asked || run.satellite()) continue;
            if (!newest || date > newestDate) {
                newest = run;
                newestDate = date;
            }
        }
        if (newest && newest->status != QLatin1String("working")) finished << std::pair(it.key(), *newest);
    }
    if (!finished.isEmpty()) reports.runsEnded(finished);

    if (!owed->pending.isEmpty()) {
        const qsizetype count = owed->pending.size();
        api.send(QStringLiteral("I restarted while answering you. Picking up ") +
             (count == 1 ? QStringLiteral("your message") : QStringLiteral("your ") + QString::number(count) + QStringLiteral(" messages")) +
             QStringLiteral(" now."));
        for (qsizetype i = 0; i < count; ++i) {
            Incoming turn = owed->pending[i];
            // Only the first message can carry the note, and only when the record says
            // `sentFirst`: its answer may already be in the chat, and the note asks for a single
            // answer.
            if (i == 0 && owed->sentFirst)
                turn.text = QStringLiteral("(") + AppName::shown() +
                            QStringLiteral(" restarted while you were answering this, so it may already be above. Answer it "
                                           "once, as if it just arrived:) ") +
                            turn.text;
            turns.queueTurn(turn);
        }
    }
    // Saved last, so that the stored record takes in the turns just queued.
    turns.saveOwed();
    Log::line(QStringLiteral("telegram: caught up after a restart (") + QString::number(finished.size()) +
              QStringLiteral(" answer(s) sent, ") + QString::number(owing.waiting().size()) + QStringLiteral(" still running, ") +
              QString::number(owed->pending.size()) + QStringLiteral(" message(s) asked again)"));
}

}  // namespace Telegram
