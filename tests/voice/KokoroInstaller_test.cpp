// Installing the speech model from a loopback file host: files in place are
// kept, wrong ones fetched again, fingerprints checked, failures said plainly,
// then the warm-up through the stand-in speech process.
#include "base/Files.h"
#include "base/Json.h"
#include "base/Proc.h"
#include "platform/Defaults.h"
#include "support/LoopbackHttp.h"
#include "support/QtPrinting.h"
#include "support/SpeechRoot.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "voice/Kokoro.h"
#include "voice/KokoroInstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// Runs the installer against a loopback host that serves three small files. The fixture answers
// each path and writes a table of names, sizes and SHA-256 sums, and two environment variables
// lead the installer to both. A test puts files in place or swaps an answer, starts the installer,
// waits for it to settle, then checks the requests, the files on disk and the message. The last
// test runs the program itself as a child process under the same settings.
const QString revision = "/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/1939ad2a8e416c0acfeecc08a694d14ef25f2231/";

// A host with three files and a table naming them, set for the installer.
struct Host {
    Host()
    {
        // The environment belongs to the whole process, so each test makes its Host before its
        // installer, and a child started later takes the settings over.
        qputenv("VESK_KOKORO_HOST", http.base().toUtf8());
        QJsonArray table;
        for (const auto& [remote, local, body] : files) {
            http.answer((revision + remote).toLatin1(), LoopbackHttp::Reply{200, body});
            // Size and sum come from the bytes served here. A test that swaps an answer later
            // leaves the table as it was, and that makes the mismatch.
            table << QJsonObject{{"remote", remote}, {"local", local}, {"size", body.size()},
                                 {"sha", QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())}};
        }
        const QString path = TestHome::path() + "/kokoro-files.json";
        Files::writeAtomic(path, Json::write(table));
        qputenv("VESK_KOKORO_FILES", path.toUtf8());
    }
    // The paths asked for, in order.
    QStringList requested() const
    {
        QStringList out;
        for (const LoopbackHttp::Request& r : http.requests) out << r.url.path();
        return out;
    }
    static QString local(int i) { return Kokoro::home() + "/" + std::get<1>(files[i]); }
    static QByteArray body(int i) { return std::get<2>(files[i]); }
    static QString remote(int i) { return revision + std::get<0>(files[i]); }

    // The order counts: index 0 is the model, 1 and 2 are the voices, and requests are expected in
    // this order. The two voices have the same size and differ only in their bytes, so size alone
    // can't tell them apart.
    static inline const std::tuple<QString, QString, QByteArray> files[] = {
        {"onnx/model.onnx", "model.onnx", QByteArray(300000, 'm')},
        {"voices/af_heart.bin", "voices/af_heart.bin", QByteArray(5000, 'h')},
        {"voices/bf_emma.bin", "voices/bf_emma.bin", QByteArray(5000, 'e')},
    };
    LoopbackHttp http;
};

void install(KokoroInstaller& installer)
{
    installer.start();
    // The warm-up has a flag of its own, so both must be down before the outcome is read. A
    // timeout is reported, but the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !installer.running() && !installer.preparing(); }, 60000));
}

}  // namespace

TEST(KokoroInstaller, KeepsWhatIsInPlaceFetchesTheRestAndWarmsUp)
{
    SpeechRoot speech;
    Host host;
    // The model is one byte short; the first voice is right; the second is missing.
    Files::writeAtomic(Host::local(0), Host::body(0).chopped(1));
    Files::writeAtomic(Host::local(1), Host::body(1));
    KokoroInstaller installer;
    installer.start();
    installer.start();  // a second start while running changes nothing
    EXPECT_TRUE(QTest::qWaitFor([&] { return !installer.running() && !installer.preparing(); }, 60000));
    EXPECT_EQ(installer.failed(), std::nullopt);
    EXPECT_EQ(host.requested(), (QStringList{Host::remote(0), Host::remote(2)}));
    EXPECT_TRUE(host.http.requests.first().headers.value("user-agent").startsWith("Vesk/"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Files::contents(Host::local(i)).value(), Host::body(i)) << i;
    // Only two of the three files were fetched, so the one already in place counts towards the
    // whole.
    EXPECT_DOUBLE_EQ(installer.fraction(), 1.0);
    EXPECT_TRUE(Defaults::shared().boolean("kokoro.ready").value_or(false));
    // The warm-up spoke one text into a file that is gone again.
    const QList<QJsonObject> starts = speech.starts();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value("args").toArray().at(4).toString(), "Ready.");
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/kokoro-ready.wav"));

    // Everything in place: nothing is fetched again.
    install(installer);
    // The host's list grows over all attempts: still 2 means the second one asked for nothing.
    EXPECT_EQ(host.requested().size(), 2);
    EXPECT_DOUBLE_EQ(installer.fraction(), 1.0);
}

TEST(KokoroInstaller, SaysWhyAnAttemptFailedAndKeepsNoWrongFile)
{
    Host host;
    KokoroInstaller installer;
    // The last voice does not match its fingerprint.
    host.http.answer(Host::remote(2).toLatin1(), LoopbackHttp::Reply{200, QByteArray(5000, 'x')});
    // The swapped answer has the right 5000 bytes in length, so only the fingerprint can give it
    // away.
    install(installer);
    EXPECT_EQ(installer.failed(), "voices/bf_emma.bin didn't match its fingerprint. Try again.");
    EXPECT_FALSE(QFileInfo::exists(Host::local(2)));
    EXPECT_FALSE(QFileInfo::exists(Host::local(2) + ".part"));
    EXPECT_TRUE(QFileInfo::exists(Host::local(1)));

    // A transfer that stops half-way.
    host.http.answer(Host::remote(2).toLatin1(), LoopbackHttp::Reply{200, Host::body(2), 100});
    // Just the last voice is still to come, and its reply breaks off after 100 of 5000 bytes.
    install(installer);
    ASSERT_TRUE(installer.failed());
    EXPECT_TRUE(installer.failed()->startsWith("The download stopped: ")) << installer.failed()->toStdString();
    EXPECT_FALSE(QFileInfo::exists(Host::local(2) + ".part"));
    EXPECT_EQ(host.requested().count(Host::remote(0)), 1);  // the model was kept from the first attempt

    // No engine root: the files arrive, the warm-up cannot happen.
    host.http.answer(Host::remote(2).toLatin1(), LoopbackHttp::Reply{200, Host::body(2)});
    qunsetenv("VESK_ROOT");
    QSignalSpy changes(&installer, &KokoroInstaller::changed);
    bool prepared = false;
    // Looks at every change, because preparing() could rise and fall again before install()
    // returns.
    QObject::connect(&installer, &KokoroInstaller::changed, [&] { prepared = prepared || installer.preparing(); });
    install(installer);
    EXPECT_EQ(installer.failed(), "Couldn't find Kokoro's script in the app.");
    EXPECT_FALSE(prepared);
    EXPECT_TRUE(QFileInfo::exists(Host::local(2)));
}

TEST(KokoroInstaller, AWarmUpThatFailsReportsTheLastLineOfItsErrors)
{
    SpeechRoot speech;
    Host host;
    speech.script(QJsonObject{{"warmUp", QJsonObject{{"exit", 1}, {"stderr", "loading\nno onnxruntime\n\n"}}}});
    KokoroInstaller installer;
    install(installer);
    EXPECT_EQ(installer.failed(), "Kokoro downloaded but didn't start. no onnxruntime");
    // An unset value would read as true and fail here: a failed warm-up has to store false.
    EXPECT_FALSE(Defaults::shared().boolean("kokoro.ready").value_or(true));
    EXPECT_TRUE(QFileInfo::exists(Host::local(0)));  // the files stay
}

TEST(KokoroInstaller, TheInstallModeInTheProgramPrintsTheOutcomeAndItsStatus)
{
    SpeechRoot speech;
    Host host;
    Files::writeAtomic(Host::local(1), Host::body(1));
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");

    ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--install-kokoro"}, options));
    EXPECT_EQ(got.exitCode, 0) << got.out.toStdString() << got.err.toStdString();
    QStringList lines = got.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "Kokoro is in " + Kokoro::home());
    // Percentages only, one per tens digit, none below 10 %.
    QSet<int> tens;
    // The key is the percentage divided by ten: 12 and 17 both give 1, so the second would fail,
    // while 100 gives 10.
    for (const QString& line : lines.mid(0, lines.size() - 1)) {
        ASSERT_TRUE(line.endsWith('%')) << line.toStdString();
        const int percent = line.chopped(1).toInt();
        EXPECT_GE(percent, 10);
        EXPECT_FALSE(tens.contains(percent / 10));
        tens.insert(percent / 10);
    }
    EXPECT_EQ(host.requested(), (QStringList{Host::remote(0), Host::remote(2)}));

    QFile::remove(Host::local(2));
    host.http.answer(Host::remote(2).toLatin1(), LoopbackHttp::Reply{200, QByteArray(5000, 'x')});
    // The voice was removed above, so the child has one file to fetch and must end with status 1
    // when it is wrong.
    got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--install-kokoro"}, options));
    EXPECT_EQ(got.exitCode, 1);
    EXPECT_TRUE(got.out.endsWith("voices/bf_emma.bin didn't match its fingerprint. Try again.\n")) << got.out.toStdString();

    host.http.answer(Host::remote(2).toLatin1(), LoopbackHttp::Reply{200, Host::body(2), 10});
    got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--install-kokoro"}, options));
    EXPECT_EQ(got.exitCode, 1);
    EXPECT_TRUE(got.out.split('\n', Qt::SkipEmptyParts).last().startsWith("The download stopped: ")) << got.out.toStdString();
}
