#include "shell/DeveloperModes.h"

#include "agents/AgentStore.h"
#include "agents/AgentTiming.h"
#include "agents/EngineLauncher.h"
#include "agents/People.h"
#include "base/Log.h"
#include "guide/view/GuideCheck.h"
#include "guide/view/GuideSim.h"
#include "history/view/StatusWindows.h"
#include "paste/PasterPictures.h"
#include "phone/PhoneTalk.h"
#include "phone/Ring.h"
#include "phone/StatusServer.h"
#include "platform/Trash.h"
#include "prompts/LensStore.h"
#include "prompts/view/EnhanceChecks.h"
#include "shell/GroupPickMode.h"
#include "shell/Rendering.h"
#include "shell/InstallKokoroMode.h"
#include "shell/SayMode.h"
#include "shell/TranscribeMode.h"

#include <QElapsedTimer>
#include <QMap>
#include <QEventLoop>
#include <QTimer>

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

int guideSimJob(const QStringList& values, const QStringList&)
{
    return GuideSim::simulate(values.first()) ? 0 : 1;
}

int guideCheckJob(const QStringList& values, const QStringList&)
{
    GuideCheck::check(values.at(0), values.at(1), values.at(2));
    return 0;
}

int timeAgentsJob(const QStringList&, const QStringList&)
{
    timeAgents();
    return 0;
}

// Long enough for the claude lookup's own limit and an engine start after it.
constexpr int adoptWaitMs = 60000;

// The engine children a job started (a saved mission's mission-init) would die
// with the process: the job waits for them, up to `limitMs`.
void waitForLaunches(EngineLauncher& launcher, int limitMs)
{
    if (launcher.busy() == 0) return;
    QEventLoop loop;
    QObject::connect(&launcher, &EngineLauncher::settled, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (launcher.busy() > 0)
        Log::line(QStringLiteral("adopt: the engine had not finished after %1 s; not waiting longer").arg(limitMs / 1000));
}

int adoptJob(const QStringList&, const QStringList&)
{
    const int status = People::adoptMode();
    waitForLaunches(AgentStore::shared().launcher(), adoptWaitMs);
    return status;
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

// Quoted, with newlines, tabs, quotes and backslashes escaped.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return u'"' + text + u'"';
}

int pictureLabelsJob(const QStringList&, const QStringList&)
{
    for (int i = 0; i < 3; ++i) std::printf("%s\n", quoted(PasterPictures::pictureLabel()).toUtf8().constData());
    return 0;
}

// Two test lenses saved, expanded and put in the Trash.
int lensCheckJob(const QStringList&, const QStringList&)
{
    const LensStore store = LensStore::locate();
    const QList<std::pair<QString, QString>> tests{
        {QStringLiteral("zzspace"), QStringLiteral("🏞️ {n} ")},
        {QStringLiteral("zzlines"), QStringLiteral("first line\n  indented second\n\nafter a blank ")},
    };
    for (const auto& [name, body] : tests) {
        const auto lens = store.save(name, QStringLiteral("test"), body, LensStore::mine, std::nullopt);
        if (!lens) continue;
        const auto text = store.expansion(lens->name);
        std::printf("%s → %s\n", lens->name.toUtf8().constData(), (text ? quoted(*text) : QStringLiteral("nil")).toUtf8().constData());
        Trash::shared().moveToTrash(lens->url);
    }
    return 0;
}

int sendCheckJob(const QStringList&, const QStringList&)
{
    EnhanceChecks::sendCheck();
    return 0;
}

// ask, out, then the number of pictures (1 when missing or not a whole number);
// "norun" anywhere on the command line leaves the rewrite out.
int renderEnhanceJob(const QStringList& values, const QStringList& arguments)
{
    bool whole = false;
    const int pictures = values.size() > 2 ? values.at(2).toInt(&whole) : 0;
    EnhanceChecks::renderEnhance(values.at(0), values.at(1), whole ? pictures : 1, !arguments.contains(QStringLiteral("norun")));
    return 0;
}

// The phone interface on a port of its own for 90 s, without the rest of the program.
int serveTestJob(const QStringList& values, const QStringList&)
{
    if (!StatusServer::testServe(quint16(values.first().toInt()))) return 1;
    QEventLoop loop;
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    loop.exec();
    return 0;
}

// The test server, then one ring of the paired phones at once. When it rang, the
// server keeps answering until the 40 s mark so a phone can answer; otherwise status 1.
int ringCheckJob(const QStringList& values, const QStringList&)
{
    QElapsedTimer since;
    since.start();
    if (!StatusServer::testServe(quint16(values.first().toInt()))) return 1;
    Ring& ring = Ring::shared();
    const std::optional<QString> id = QCoro::waitFor(ring.call(QStringLiteral("this is a ring test")));
    std::printf("ring: %s | %s | phones left: %d\n", qPrintable(id.value_or(QStringLiteral("none"))), qPrintable(ring.status()),
                int(ring.phones().size()));
    std::fflush(stdout);
    if (!id) return 1;
    QEventLoop loop;
    QTimer::singleShot(int(qMax<qint64>(0, 40000 - since.elapsed())), &loop, &QEventLoop::quit);
    loop.exec();
    return 0;
}

int talkCheckJob(const QStringList&, const QStringList&)
{
    const PhoneTalk::TailnetCheck check = QCoro::waitFor(PhoneTalk::tailnetCheck());
    const QString line = check.host ? QStringLiteral("host ok") : QStringLiteral("problem: ") + check.problem.value_or(QStringLiteral("?"));
    std::printf("%s\n", line.toUtf8().constData());
    return 0;
}

int renderJob(const QStringList& values, const QStringList&)
{
    Rendering::write(values.at(0), values.at(1));
    return 0;
}

}  // namespace

// Every mode, in the order in which it is tried. A mode whose job is empty is
// not built yet: naming it prints "<flag>: not built in" on standard error and
// ends with status 2.
//
//  #  flag and values                 kind      job and output
//  1  --serve-test port               value     local test server for 90 s (status 1 at once if it can't listen); line-buffered
//  2  --ring-check port               value     test server, then one ring: "ring: <id|none> | <status> | phones left: <n>";
//                                               serves to 40 s when it rang, else status 1; line-buffered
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
        {QStringLiteral("--serve-test"), true, 1, portFirst, true, serveTestJob},
        {QStringLiteral("--ring-check"), true, 1, portFirst, true, ringCheckJob},
        {QStringLiteral("--transcribe"), true, 0, {}, true, transcribeJob},
        {QStringLiteral("--picture-labels"), false, 0, {}, false, pictureLabelsJob},
        {QStringLiteral("--lens-check"), false, 0, {}, false, lensCheckJob},
        {QStringLiteral("--talk-check"), false, 0, {}, false, talkCheckJob},
        {QStringLiteral("--render-status"), true, 2, {}, true, renderStatusJob},
        {QStringLiteral("--time-agents"), false, 0, {}, true, timeAgentsJob},
        {QStringLiteral("--send-check"), false, 0, {}, true, sendCheckJob},
        {QStringLiteral("--render-enhance"), true, 2, {}, true, renderEnhanceJob},
        {QStringLiteral("--guide-sim"), true, 1, {}, true, guideSimJob},
        {QStringLiteral("--guide-check"), true, 3, {}, true, guideCheckJob},
        {QStringLiteral("--render"), true, 2, {}, false, renderJob},
        {QStringLiteral("--group-pick"), true, 1, {}, true, groupPickJob},
        {QStringLiteral("--say"), true, 1, {}, false, sayJob},
        {QStringLiteral("--adopt"), false, 0, {}, false, adoptJob},
        {QStringLiteral("--install-kokoro"), false, 0, {}, true, installKokoroJob},
    };
    return modes;
}

QString usage(const QString& flag)
{
    static const QMap<QString, QString> values{
        {QStringLiteral("--serve-test"), QStringLiteral("<port>")},
        {QStringLiteral("--ring-check"), QStringLiteral("<port>")},
        {QStringLiteral("--render-status"), QStringLiteral("<transcript> <file.png>")},
        {QStringLiteral("--render-enhance"), QStringLiteral("<ask> <file.png> [pictures]")},
        {QStringLiteral("--guide-sim"), QStringLiteral("<out>")},
        {QStringLiteral("--guide-check"), QStringLiteral("<bundle> <goal> <out>")},
        {QStringLiteral("--render"), QStringLiteral("<scene> <file.png>")},
        {QStringLiteral("--group-pick"), QStringLiteral("<message> ...")},
        {QStringLiteral("--say"), QStringLiteral("<text>")},
    };
    return values.value(flag);
}

std::optional<int> run(const QStringList& arguments)
{
    const auto match = DevMode::pick(table(), arguments);
    if (!match) return std::nullopt;
    if (!match->mode->job) {
        std::fprintf(stderr, "%s: not built in\n", qPrintable(match->mode->flag));
        return 2;
    }
    if (match->mode->lineBuffered) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int status = match->mode->job(match->values, arguments);
    std::fflush(stdout);
    return status;
}

}  // namespace DeveloperModes
