#include "shell/DeveloperModes.h"

#include "agents/AgentTiming.h"
#include "agents/People.h"
#include "history/view/StatusWindows.h"
#include "shell/GroupPickMode.h"
#include "shell/Rendering.h"
#include "shell/InstallKokoroMode.h"
#include "shell/SayMode.h"
#include "shell/TranscribeMode.h"

#include <cstdio>

namespace DeveloperModes {
namespace {

bool portFirst(const QStringList& values)
{
    return DevMode::isPort(values.first());
}

int transcribeJob(const QStringList& values, const QStringList&)
{
    return TranscribeMode::run(values);
}

int timeAgentsJob(const QStringList&, const QStringList&)
{
    timeAgents();
    return 0;
}

int adoptJob(const QStringList&, const QStringList&)
{
    return People::adoptMode();
}

int groupPickJob(const QStringList& values, const QStringList&)
{
    return GroupPickMode::run(values);
}

int installKokoroJob(const QStringList&, const QStringList&)
{
    return InstallKokoroMode::run();
}

int sayJob(const QStringList& values, const QStringList&)
{
    return SayMode::run(values.at(0));
}

int renderStatusJob(const QStringList& values, const QStringList&)
{
    StatusWindows::render(values.at(0), values.at(1));
    return 0;
}

int renderJob(const QStringList& values, const QStringList&)
{
    Rendering::write(values.at(0), values.at(1));
    return 0;
}

}  // namespace

// Every mode, in the order in which it is tried. A mode whose job is empty is
// not built yet: it never matches, and the search goes on with the next row.
//
//  #  flag and values                 kind      job and output
//  1  --serve-test port               value     local test server for 90 s; line-buffered
//  2  --ring-check port               value     test server, then a ring of the phones; line-buffered
//  3  --transcribe file ...           value     one line per file: name, " → ", text; line-buffered
//  4  --picture-labels                presence  three picture labels
//  5  --lens-check                    presence  one line per test lens
//  6  --talk-check                    presence  "host ok" or "problem: ..."
//  7  --render-status transcript png  value     renders a status window; line-buffered
//  8  --time-agents                   presence  timeAgents(); line-buffered
//  9  --send-check                    presence  sendCheck(); line-buffered
// 10  --render-enhance ask out [n]    value     renderEnhance(...); line-buffered
// 11  --guide-sim out                 value     Guide simulation, status 0 or 1; line-buffered
// 12  --guide-check bundle goal out   value     Guide check; line-buffered
// 13  --render what path              value     Rendering::write(...)
// 14  --group-pick message ...        value     group pick listing; line-buffered
// 15  --say text                      value     three pronunciation lines
// 16  --adopt                         presence  store re-read, then People adoption; its log lines only
// 17  --install-kokoro                presence  speech model install progress; line-buffered
const QList<DevMode>& table()
{
    static const QList<DevMode> modes{
        {QStringLiteral("--serve-test"), true, 1, portFirst, true, {}},
        {QStringLiteral("--ring-check"), true, 1, portFirst, true, {}},
        {QStringLiteral("--transcribe"), true, 0, {}, true, transcribeJob},
        {QStringLiteral("--picture-labels"), false, 0, {}, false, {}},
        {QStringLiteral("--lens-check"), false, 0, {}, false, {}},
        {QStringLiteral("--talk-check"), false, 0, {}, false, {}},
        {QStringLiteral("--render-status"), true, 2, {}, true, renderStatusJob},
        {QStringLiteral("--time-agents"), false, 0, {}, true, timeAgentsJob},
        {QStringLiteral("--send-check"), false, 0, {}, true, {}},
        {QStringLiteral("--render-enhance"), true, 2, {}, true, {}},
        {QStringLiteral("--guide-sim"), true, 1, {}, true, {}},
        {QStringLiteral("--guide-check"), true, 3, {}, true, {}},
        {QStringLiteral("--render"), true, 2, {}, false, renderJob},
        {QStringLiteral("--group-pick"), true, 1, {}, true, groupPickJob},
        {QStringLiteral("--say"), true, 1, {}, false, sayJob},
        {QStringLiteral("--adopt"), false, 0, {}, false, adoptJob},
        {QStringLiteral("--install-kokoro"), false, 0, {}, true, installKokoroJob},
    };
    return modes;
}

std::optional<int> run(const QStringList& arguments)
{
    const auto match = DevMode::pick(table(), arguments);
    if (!match) return std::nullopt;
    if (match->mode->lineBuffered) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int status = match->mode->job(match->values, arguments);
    std::fflush(stdout);
    return status;
}

}  // namespace DeveloperModes
