#pragma once
// A phone call on a bench: the call with a voice double that renders and
// transcribes, the stand-in engine speaking `live`, a fake clock with its
// timers, and doubles of the keep-awake hold, the account and place names.
#include "agents/AgentStore.h"
#include "base/Files.h"
#include "phone/PhoneCall.h"
#include "phone/PhoneTalk.h"
#include "phone/PhoneWait.h"
#include "support/ClockTimers.h"
#include "support/EngineRoot.h"
#include "support/FakeKeepAwake.h"
#include "support/FakePlaceNamer.h"
#include "support/FakeUserAccount.h"
#include "support/LogLines.h"
#include "support/TestHome.h"
#include "voice/LiveSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <qcoro/qcorotask.h>

// Renders a text into numbered files (one unless told otherwise, none for a
// text it "cannot say"), and hears in a file the words after "SAID:".
class VoiceDouble {
public:
    QTemporaryDir dir;
    Later::Schedule schedule;
    QStringList rendered;          // every text asked for, in order
    QMap<QString, int> pieces;     // files per text; 1 when not set
    QMap<QString, int> renderMs;   // how long a text takes; 0: at once
    QStringList heard;             // what every transcription gave
    QList<QFile::Permissions> modes;  // the audio file's mode while heard
    QList<int> hearMs;             // how long each transcription takes, in order; 0 after the list
    int transcriptions = 0;

    static QByteArray audio(const QString& said, int size = 4000)
    {
        const QByteArray tail = "SAID:" + said.toUtf8();
        return QByteArray(std::max<qsizetype>(0, size - tail.size()), 'R') + tail;
    }

    QCoro::Task<QStringList> render(QString text)
    {
        rendered << text;
        const int ms = renderMs.value(text);
        if (ms > 0) co_await PhoneWait{schedule, ms, nullptr};
        QStringList out;
        for (int i = 0; i < pieces.value(text, 1); ++i) {
            const QString path = dir.path() + QStringLiteral("/r%1-%2.wav").arg(rendered.size()).arg(i);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write("RIFF" + text.toUtf8());
            out << path;
        }
        co_return out;
    }

    QCoro::Task<QString> transcribe(QString file)
    {
        const int ms = hearMs.value(transcriptions++);
        const QByteArray bytes = Files::read(file).value_or(QByteArray());
        modes << QFileInfo(file).permissions();
        if (ms > 0) co_await PhoneWait{schedule, ms, nullptr};
        const qsizetype at = bytes.indexOf("SAID:");
        const QString text = at < 0 ? QString() : QString::fromUtf8(bytes.mid(at + 5));
        heard << text;
        co_return text;
    }
};

struct CallBench {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    ClockTimers timers{clock};
    EngineRoot root;
    AgentStore store{TestHome::dataFolder(), root.path()};
    FakeKeepAwake keep;
    FakeUserAccount user{QStringLiteral("Anna Lee")};
    FakePlaceNamer places;
    VoiceDouble voice;
    int locationAsked = 0;
    bool locationOff = false;
    QList<int> picks;  // the random choices, in order; 0 once used up
    std::unique_ptr<PhoneCall> call;

    CallBench()
    {
        QFile::remove(PhoneTalk::traceFile());
        voice.schedule = timers.schedule();
        PhoneCall::Parts parts;
        parts.schedule = timers.schedule();
        parts.render = [this](QString text) { return voice.render(std::move(text)); };
        parts.transcribe = [this](QString file) { return voice.transcribe(std::move(file)); };
        parts.refreshLocation = [this] { ++locationAsked; };
        parts.locationOff = [this] { return locationOff; };
        parts.store = [this]() -> AgentStore& { return store; };
        parts.pick = [this](int count) { return std::min(count - 1, picks.isEmpty() ? 0 : picks.takeFirst()); };
        call = std::make_unique<PhoneCall>(std::move(parts));
    }
    ~CallBench()
    {
        call.reset();
        root.waitUntilDone();
    }

    HttpReply send(const QString& method, const QString& path, const QMap<QString, QString>& query = {},
                   const QByteArray& body = {})
    {
        return QCoro::waitFor(call->handle(method, path, query, body));
    }
    PhoneCallState& state() { return call->stateForTesting(); }
    static QJsonObject object(const HttpReply& reply) { return QJsonDocument::fromJson(reply.body).object(); }

    // The call trace's texts, without their time stamps.
    static QStringList trace()
    {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(Files::read(PhoneTalk::traceFile()).value_or("")).split('\n', Qt::SkipEmptyParts))
            lines << line.mid(25);
        return lines;
    }

    // Waits, on events, until the engine has been started `n` times in all.
    bool started(int n, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return root.callArgs().size() >= n; }, ms);
    }
    // Waits, on events, for the engine to end the turn that is running.
    bool replied(int ms = 30000)
    {
        return QTest::qWaitFor([&] { return !state().current; }, ms);
    }
    // A turn that is done, with everything rendered.
    bool done(const QString& id, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return state().turns.value(id).done; }, ms);
    }
};
