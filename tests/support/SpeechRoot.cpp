#include "SpeechRoot.h"
#include "support/TestPaths.h"

#include "base/Files.h"
#include "base/Json.h"
#include "voice/Kokoro.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

SpeechRoot::SpeechRoot() : m_root(qEnvironmentVariable("VESK_ROOT"))
{
    if (m_root.isEmpty()) throw std::runtime_error("no VESK_ROOT for the speech stand-in");
    if (!Files::writeAtomic(folder() + QStringLiteral("/kokoro.py"), "# stands in for the speech process\n")
        || !Files::writeAtomic(folder() + QStringLiteral("/audio.py"), "# stands in for the sound conversions\n"))
        throw std::runtime_error("cannot write the speech scripts");
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.local/bin"));
    // QFile::link does not overwrite, so a uv already there, such as the one pastFirstRun()
    // writes, has to go first.
    QFile::remove(uv());
    if (!QFile::link(VESK_SPEECH_STANDIN_PATH, uv()))
        throw std::runtime_error("cannot link the speech stand-in as uv");
}

QString SpeechRoot::folder() const
{
    return m_root + QStringLiteral("/voice");
}

QString SpeechRoot::uv() const
{
    return QDir::homePath() + QStringLiteral("/.local/bin/uv");
}

void SpeechRoot::install(const QStringList& voices)
{
    bool ok = Files::writeAtomic(Kokoro::home() + QStringLiteral("/model.onnx"), "model");
    for (const QString& voice : voices)
        ok = ok && Files::writeAtomic(Kokoro::home() + QStringLiteral("/voices/") + voice + QStringLiteral(".bin"), "voice");
    if (!ok) throw std::runtime_error("cannot install the voice files");
}

void SpeechRoot::script(const QJsonObject& script)
{
    if (!Files::writeAtomic(folder() + QStringLiteral("/standin.json"), Json::write(script)))
        throw std::runtime_error("cannot write the speech stand-in's script");
}

QStringList SpeechRoot::requestLines() const
{
    const QString text = QString::fromUtf8(Files::read(folder() + QStringLiteral("/requests.jsonl")).value_or(QByteArray()));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last part: "a\nb\n" splits into "a", "b" and "", and the
    // last is dropped. A missing file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QList<QJsonObject> SpeechRoot::requests() const
{
    QList<QJsonObject> out;
    // An unparsable line becomes an empty object, so indexes here still match requestLines().
    for (const QString& line : requestLines()) out << Json::parseObject(line.toUtf8()).value_or(QJsonObject());
    return out;
}

QStringList SpeechRoot::requested(const QString& key) const
{
    QStringList out;
    // A missing or non-text field adds an empty string, keeping one entry per request.
    for (const QJsonObject& r : requests()) out << r.value(key).toString();
    return out;
}

QList<QJsonObject> SpeechRoot::starts() const
{
    QList<QJsonObject> out;
    const QString text = QString::fromUtf8(Files::read(folder() + QStringLiteral("/starts.jsonl")).value_or(QByteArray()));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << Json::parseObject(line.toUtf8()).value_or(QJsonObject());
    return out;
}
