#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The stand-in speech process for tests: the engine root's voice/kokoro.py (a
// placeholder the stand-in `uv` insists on), a `uv` in ~/.local/bin (first on
// the children's PATH) that is the stand-in server, and the Kokoro folder's
// model and voice files. See speech-standin/main.cpp for the script's keys.
class SpeechRoot {
public:
    // In the test home's engine root (VESK_ROOT).
    SpeechRoot();

    QString folder() const;  // <root>/voice
    QString uv() const;      // ~/.local/bin/uv

    // "model.onnx" and "voices/<name>.bin" for each name, in the Kokoro folder.
    void install(const QStringList& voices);
    void script(const QJsonObject& script);
    // Request lines received, oldest first, as the stand-in read them.
    QStringList requestLines() const;
    QList<QJsonObject> requests() const;
    // One text field ("text", "voice", "out"...) of every request, oldest first.
    QStringList requested(const QString& key) const;
    // Every start of the stand-in: {"name", "args", "PATH"}.
    QList<QJsonObject> starts() const;

private:
    QString m_root;
};
