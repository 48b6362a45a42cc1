// The phone's requests during a call, as any client might send them: a first
// line "<method> <path>[?<query>]" and the body after it, handed to the call's
// request handler. The voice is a double (files in a temporary folder, the words
// after "SAID:" heard); the engine is the stand-in, when it is built beside the
// fuzzer. Time is a clock of our own: waits end at once, and every input moves
// it one second on, so audio expires and the keep-awake hold is let go.
#include "Target.h"

#include "agents/AgentStore.h"
#include "base/Files.h"
#include "base/Time.h"
#include "phone/PhoneCall.h"
#include "phone/PhoneTalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <memory>

namespace {

namespace {

QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'000'000);
std::unique_ptr<QTemporaryDir> voiceDir;
std::unique_ptr<PhoneCall> call;
int rendered = 0;

// Long timers wait for the clock; short ones (the poll's checks) fire on the
// next turn of the event loop, moving the clock by their delay.
std::multimap<QDateTime, std::pair<QPointer<QObject>, std::function<void()>>> due;

std::unique_ptr<QObject> schedule(int ms, std::function<void()> then)
{
    auto handle = std::make_unique<QObject>();
    if (ms <= 3000) {
        QTimer::singleShot(0, handle.get(), [ms, then = std::move(then)] {
            now = now.addMSecs(ms);
            then();
        });
    } else {
        due.emplace(now.addMSecs(ms), std::make_pair(QPointer<QObject>(handle.get()), std::move(then)));
    }
    return handle;
}

void advance(int seconds)
{
    now = now.addSecs(seconds);
    while (!due.empty() && due.begin()->first <= now) {
        auto [handle, then] = due.begin()->second;
        due.erase(due.begin());
        if (handle) then();
    }
}

QCoro::Task<QStringList> render(QString text)
{
    const QString path = voiceDir->path() + QStringLiteral("/%1.wav").arg(++rendered);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) co_return QStringList();
    file.write(text.toUtf8());
    // Some texts come back in pieces, some not at all.
    if (text.size() % 7 == 3) co_return QStringList();
    if (text.size() % 5 == 1) co_return QStringList{path, path};
    co_return QStringList{path};
}

QCoro::Task<QString> transcribe(QString file)
{
    const QByteArray bytes = Files::read(file).value_or(QByteArray());
    const qsizetype at = bytes.indexOf("SAID:");
    co_return at < 0 ? QString() : QString::fromUtf8(bytes.mid(at + 5, 200));
}

void makeCall()
{
    PhoneCall::Parts parts;
    parts.schedule = schedule;
    parts.render = render;
    parts.transcribe = transcribe;
    parts.refreshLocation = [] {};
    parts.locationOff = [] { return false; };
    parts.store = []() -> AgentStore& {
        static AgentStore* store = nullptr;
        if (!store) store = &AgentStore::shared();
        return *store;
    };
    parts.pick = [](int count) { return rendered % count; };
    call = std::make_unique<PhoneCall>(std::move(parts));
}

}  // namespace

void setUp()
{
    Time::setClock([] { return now; });
    voiceDir = std::make_unique<QTemporaryDir>();
    const QString standin = QCoreApplication::applicationDirPath() + QStringLiteral("/../vesk-standin");
    const QString root = qEnvironmentVariable("VESK_ROOT");
    QDir().mkpath(root + QStringLiteral("/bin"));
    if (QFile::exists(standin)) QFile::link(QFileInfo(standin).canonicalFilePath(), root + QStringLiteral("/bin/vesk"));
    makeCall();
}

void tearDown()
{
    call.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    voiceDir.reset();
}

void one(const QByteArray& input)
{
    const qsizetype lineEnd = input.indexOf('\n');
    const QString line = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    const qsizetype space = line.indexOf(u' ');
    const QString method = space < 0 ? line : line.left(space);
    QString target = space < 0 ? QString() : line.mid(space + 1);
    QMap<QString, QString> query;
    const qsizetype mark = target.indexOf(u'?');
    if (mark >= 0) {
        for (const QString& pair : target.mid(mark + 1).split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            const QString key = eq < 0 ? pair : pair.left(eq);
            if (!query.contains(key)) query.insert(key, eq < 0 ? QString() : pair.mid(eq + 1));
        }
        target.truncate(mark);
    }
    (void)QCoro::waitFor(call->handle(method, target, query, body));
    // What the engine said meanwhile, and the clock.
    QCoreApplication::processEvents();
    advance(1);
}

QList<QByteArray> seeds()
{
    return {
        "POST /talk/greet\n",
        "POST /talk/turn?during=1&start=12.5&phrase=1&model=claude-haiku-4-5\n{\"text\":\"so I was thinking and\",\"language\":\"EN-us\"}",
        "POST /talk/turn\n{\"text\":\"That's all, thanks\"}",
        "POST /talk/chunk?utt=A&seq=2\nRRRRRRRRSAID:to the",
        "POST /talk/turn?utt=A&seq=3\nSAID:store",
        "GET /talk/poll?turn=X&from=-1&wait=1\n",
        "GET /talk/audio/backchannel-0.wav\n",
        "POST /talk/where\n{\"lat\":48.85,\"lon\":2.35,\"accuracy\":1e300,\"speed\":-1,\"heading\":400,\"at\":-1e300}",
        "POST /talk/note\nhello \xff",
        "POST /talk/stop\n",
        "GET /talk/trace\n",
        "GET /talk/turn\n",
    };
}

QList<QByteArray> words()
{
    return {"/talk/", "turn", "chunk", "poll", "audio/", "greet", "where", "note", "stop", "trace", "GET ", "POST ",
            "?", "&", "=", "during=1", "wait=1", "from=", "utt=", "seq=", "start=", "\"text\"", "\"lat\"", "\"lon\"",
            "\"at\"", "\"speed\"", "SAID:", "[[END_CALL]]", "Mm-hm.", "1e999", "NaN"};
}

}  // namespace

const RegisteredTarget registered{Target{"phonecall", setUp, one, tearDown, seeds, words}};
