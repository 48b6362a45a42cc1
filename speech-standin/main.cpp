// Plays the outside speech process for tests and for trying the program without
// the real model: a line-protocol server that renders real speech with espeak-ng.
//
// The program starts it as `uv run --quiet --script <engine root>/voice/kokoro.py
// --server` (and once as `... kokoro.py <text> --voice <voice> --out <file>` to warm
// up) with PATH searched for `uv`; link this program as `uv` into a folder
// of that PATH (~/.local/bin comes first). Started under any other name, it
// serves at once: `vesk-speech-standin [--script <path>]`.
//
// To hear the program speak without the real model: link the built program as
// uv in a folder of that PATH, put any file at <engine root>/voice/kokoro.py, and
// "model.onnx" with "voices/af_heart.bin" (any contents) in the data folder's
// voices/kokoro. Tests do the same in their temporary home (tests/support/SpeechRoot).
//
// Protocol: a greeting line first; then, for every request line (a JSON object
// with the texts "text", "voice" and "out"), exactly one reply line: "ok" when
// the WAV file named by "out" has been written, any other line is an error.
//
// Every start is appended to "starts.jsonl" beside the script as {"name", "args",
// "PATH"}, and every request line as received to "requests.jsonl". What it answers comes from "standin.json" beside the script, read
// afresh for every request; keys, all optional:
//   "greeting"   the first line ("kokoro stand-in ready (espeak-ng)")
//   "replies"    texts for the first, second... request: "ok" renders the file,
//                anything else is printed as it is and renders nothing
//   "exitAt"     the request number (from 1) at which the process ends without
//                answering
//   "exitCode"   the status it then ends with (3)
//   "warmUp"     for the one-file command line: {"exit", "stderr"}
//   "audio"      for audio.py: the exit status by verb ({"voice-note": 1}); with 0,
//                the default, "to-wav <in> <out>"
//                copies the input to the output, and "voice-note <out> <wav>..."
//                writes "OggS" and the WAV files one after another

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QStringList knownVoices = {
    QStringLiteral("af_heart"), QStringLiteral("af_aoede"), QStringLiteral("af_bella"),
    QStringLiteral("am_michael"), QStringLiteral("am_fenrir"), QStringLiteral("am_puck"),
    QStringLiteral("bf_emma"), QStringLiteral("bf_isabella"), QStringLiteral("bm_lewis"),
    QStringLiteral("bm_fable")};

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QJsonObject readScript(const QString& folder)
{
    QFile f(folder + QStringLiteral("/standin.json"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void record(const QString& folder, const QByteArray& line)
{
    QFile f(folder + QStringLiteral("/requests.jsonl"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(line + '\n');
}

// The espeak-ng voice nearest to a voice name: "b…" British, else American;
// "…m_…" male, else female.
QString espeakVoice(const QString& voice)
{
    const QString language = voice.startsWith(QLatin1Char('b')) ? QStringLiteral("en-gb") : QStringLiteral("en-us");
    const bool male = voice.size() > 1 && voice.at(1) == QLatin1Char('m');
    return male ? language : language + QStringLiteral("+f3");
}

// Renders the text into `out` through a neighbouring temporary file, so a
// reader never sees half a file; an empty answer means done, else the error.
QString render(const QString& text, const QString& voice, const QString& out)
{
    const QString part = out + QStringLiteral(".part");
    QProcess espeak;
    espeak.setStandardOutputFile(QProcess::nullDevice());
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), espeakVoice(voice), QStringLiteral("-w"), part});
    if (!espeak.waitForStarted(10000)) return QStringLiteral("error: espeak-ng cannot be started");
    espeak.write(text.toUtf8());
    espeak.closeWriteChannel();
    if (!espeak.waitForFinished(60000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0) {
        QFile::remove(part);
        return QStringLiteral("error: espeak-ng failed: ") + QString::fromLocal8Bit(espeak.readAllStandardError()).trimmed();
    }
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        QFile::remove(part);
        return QStringLiteral("error: cannot write ") + out;
    }
    return {};
}

QString answer(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return QStringLiteral("error: not a JSON object");
    const QJsonObject request = doc.object();
    const QJsonValue text = request.value(QStringLiteral("text"));
    const QJsonValue voice = request.value(QStringLiteral("voice"));
    const QJsonValue out = request.value(QStringLiteral("out"));
    if (!text.isString() || !voice.isString() || !out.isString())
        return QStringLiteral("error: text, voice and out must be texts");
    if (!knownVoices.contains(voice.toString())) return QStringLiteral("error: unknown voice ") + voice.toString();
    if (!QDir::isAbsolutePath(out.toString())) return QStringLiteral("error: out must be an absolute path");
    const QString failed = render(text.toString(), voice.toString(), out.toString());
    return failed.isEmpty() ? QStringLiteral("ok") : failed;
}

// `uv run --quiet --script <script> <text> --voice <voice> --out <file>`: the
// warm-up. The script's "warmUp" object may set its "exit" status and "stderr".
int renderOnce(const QString& folder, const QString& text, const QString& voice, const QString& out)
{
    const QJsonObject warmUp = readScript(folder).value(QStringLiteral("warmUp")).toObject();
    std::fputs(warmUp.value(QStringLiteral("stderr")).toString().toUtf8().constData(), stderr);
    const int status = warmUp.value(QStringLiteral("exit")).toInt(0);
    if (status != 0) return status;
    const QString failed = render(text, voice, out);
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 1;
    }
    return 0;
}

// `uv run --quiet --script <root>/voice/audio.py <verb> ...`: the sound conversions.
int audio(const QString& folder, const QStringList& args)
{
    const QString verb = args.value(0);
    const int status = readScript(folder).value(QStringLiteral("audio")).toObject().value(verb).toInt(0);
    if (status != 0) return status;
    QByteArray bytes;
    if (verb == QLatin1String("to-wav") && args.size() == 3) {
        QFile in(args.at(1));
        if (!in.open(QIODevice::ReadOnly)) return 1;
        bytes = in.readAll();
    } else if (verb == QLatin1String("voice-note") && args.size() >= 3) {
        bytes = "OggS";
        for (const QString& wav : args.mid(2)) {
            QFile in(wav);
            if (!in.open(QIODevice::ReadOnly)) return 1;
            bytes += in.readAll();
        }
    } else {
        std::fprintf(stderr, "uv stand-in: unexpected audio.py arguments\n");
        return 2;
    }
    // Into the file as it is, keeping its mode, as a script opening it for writing would.
    QFile out(verb == QLatin1String("to-wav") ? args.at(2) : args.at(1));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return 1;
    return 0;
}

int serve(const QString& folder)
{
    QJsonObject script = readScript(folder);
    say(script.value(QStringLiteral("greeting")).toString(QStringLiteral("kokoro stand-in ready (espeak-ng)")).toUtf8());
    int number = 0;
    std::string raw;
    while (std::getline(std::cin, raw)) {
        const QByteArray line = QByteArray::fromStdString(raw);
        ++number;
        record(folder, line);
        script = readScript(folder);
        if (script.value(QStringLiteral("exitAt")).toInt(0) == number)
            return script.value(QStringLiteral("exitCode")).toInt(3);
        const QJsonArray replies = script.value(QStringLiteral("replies")).toArray();
        const QString scripted = number <= replies.size() ? replies.at(number - 1).toString(QStringLiteral("ok"))
                                                           : QStringLiteral("ok");
        say((scripted == QLatin1String("ok") ? answer(line) : scripted).toUtf8());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString name = QFileInfo(args.takeFirst()).fileName();
    const qsizetype scriptAt = args.indexOf(QStringLiteral("--script"));
    const QString script = scriptAt >= 0 && scriptAt + 1 < args.size() ? args.at(scriptAt + 1) : QString();
    if (name == QLatin1String("uv")) {
        // Only the two command lines the program uses: the server, and one text into one file.
        const bool server = args.size() == 5 && args.at(4) == QLatin1String("--server");
        const bool once = args.size() == 9 && args.at(5) == QLatin1String("--voice") && args.at(7) == QLatin1String("--out");
        const bool sound = args.size() >= 5 && QFileInfo(script).fileName() == QLatin1String("audio.py");
        if ((!server && !once && !sound) || args.at(0) != QLatin1String("run") || args.at(1) != QLatin1String("--quiet")
            || scriptAt != 2) {
            std::fprintf(stderr, "uv stand-in: unexpected arguments\n");
            return 2;
        }
        if (!QFileInfo(script).isFile()) {
            std::fprintf(stderr, "uv stand-in: no script at %s\n", qPrintable(script));
            return 2;
        }
    }
    const QString folder = script.isEmpty() ? QDir::currentPath() : QFileInfo(script).absolutePath();
    {
        QFile starts(folder + QStringLiteral("/starts.jsonl"));
        if (starts.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QJsonObject start{{QStringLiteral("name"), name}, {QStringLiteral("args"), QJsonArray::fromStringList(args)},
                                    {QStringLiteral("PATH"), qEnvironmentVariable("PATH")}};
            starts.write(QJsonDocument(start).toJson(QJsonDocument::Compact) + '\n');
        }
    }
    if (name == QLatin1String("uv") && QFileInfo(script).fileName() == QLatin1String("audio.py")) return audio(folder, args.mid(4));
    if (name == QLatin1String("uv") && args.size() == 9) return renderOnce(folder, args.at(4), args.at(6), args.at(8));
    return serve(folder);
}
