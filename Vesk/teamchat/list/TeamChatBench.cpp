#include "teamchat/list/TeamChatBench.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"
#include "base/Text.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChat.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/thread/Threads.h"

#include <QElapsedTimer>

namespace TeamChatBench {
namespace {

template <typename F>
double timed(int passes, F&& body)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < passes; ++i) body();
    return clock.nsecsElapsed() / 1e6 / passes;
}

}  // namespace

QString timing(const QString& label, double ms)
{
    return label.leftJustified(34) + QLatin1Char(' ') + QString::asprintf("%8.1f", ms) + QStringLiteral(" ms");
}

void run(AgentStore& store, const Print& print, const Menu& menu)
{
    qsizetype total = 0;
    for (const QList<Run>& runs : store.runs()) total += runs.size();
    print(QStringLiteral("runs: ") + QString::number(total) + QStringLiteral(", Mirel: ") +
          QString::number(store.runs().value(QStringLiteral("chat")).size()));

    const ChatID mirel = ChatID::mirel();
    const auto line = [&print](const QString& label, double ms) { print(timing(label, ms)); };
    line(QStringLiteral("summaries, cold (window opens)"), timed(1, [&] { Summaries::summaries(store); }));
    line(QStringLiteral("thread Mirel"), timed(3, [&] { Threads::thread(mirel, store); }));
    const QList<Agent> missions = Contacts::missions(store);
    for (qsizetype i = 0; i < std::min<qsizetype>(3, missions.size()); ++i) {
        const ChatID chat = ChatID::mission(missions[i].name);
        line(QStringLiteral("thread ") + Text::graphemeCut(missions[i].title(), 20),
             timed(3, [&] { Threads::thread(chat, store); }));
    }
    const QList<TeamLine> lines = Threads::thread(mirel, store);
    line(QStringLiteral("summaries again (cached)"), timed(3, [&] { Summaries::summaries(store); }));
    line(QStringLiteral("thread Mirel again (cached)"), timed(3, [&] { Threads::thread(mirel, store); }));

    QList<Run> replies;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 80); i < lines.size(); ++i)
        if (lines[i].kind == TeamLine::Kind::theirs) replies << lines[i].run;
    line(QStringLiteral("80 lines: result"), timed(3, [&] { for (const Run& r : replies) r.result(); }));
    line(QStringLiteral("80 lines: date"), timed(3, [&] { for (const Run& r : replies) r.date(); }));
    line(QStringLiteral("80 lines: rating+image"), timed(3, [&] {
        for (const Run& r : replies) {
            r.rating();
            r.image();
        }
    }));
    line(QStringLiteral("80 lines: errorText"), timed(3, [&] { for (const Run& r : replies) r.errorText(); }));

    const auto printMenu = [&](const QString& label, const MenuRequest& request) {
        if (menu) print(label + QStringLiteral(": ") + menu(request).join(QLatin1Char(' ')));
    };
    if (!replies.isEmpty()) {
        printMenu(QStringLiteral("Mirel's reply"), {replies.last(), false, false, Mirel::name(), mirel});
        printMenu(QStringLiteral("your message"), {replies.last(), true, false, Mirel::name(), mirel});
    }
    if (!missions.isEmpty()) {
        const QList<Run> reports = DirectChats::reports(store, missions.first());
        if (!reports.isEmpty())
            printMenu(QStringLiteral("a report"),
                      {reports.first(), false, true, QStringLiteral("Lead"), ChatID::mission(missions.first().name)});
    }

    const QString quoted = ThreadParts::quoted({QStringLiteral("Lead"), QStringLiteral("TL;DR: a quiet weekend.\nSecond line"), false},
                                                 QStringLiteral("why quiet?"));
    const ThreadParts::Quoted split = ThreadParts::splitQuote(quoted);
    print(QStringLiteral("quote round trip: header=") + (split.quote ? split.quote->header : QStringLiteral("nil")) +
          QStringLiteral(" quote=") + (split.quote ? split.quote->text : QStringLiteral("nil")) +
          QStringLiteral(" rest=") + split.rest);
}

}  // namespace TeamChatBench
