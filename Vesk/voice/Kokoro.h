#pragma once
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class Proc;
struct ProcResult;
class WavPlayerSound;

// Natural voices through the outside speech process (`voice/kokoro.py` under the
// engine root, run by `uv`): keeps the process running, cuts text into chunks,
// asks for one chunk at a time and plays the WAV files in order while the next
// ones are made. Also renders a text into one file. Main thread only.
class Kokoro : public QObject {
    Q_OBJECT
public:
    explicit Kokoro(QObject* parent = nullptr);
    ~Kokoro() override;
    static Kokoro& shared();

    // The Kokoro folder: "<data>/voices/kokoro", holding "model.onnx" and "voices/<name>.bin".
    static QString home();
    // The ten known voices, in order, as (name, label).
    static const QList<std::pair<QString, QString>>& keep();
    // The installed known voices, in the order of keep().
    static QStringList voices();
    // The voice to speak with when `chosen` is wanted: itself when its file is
    // installed, else the first installed voice, else nothing (the system voice
    // must speak). A replacement is logged.
    static std::optional<QString> voiceFor(const QString& chosen);

    static QString label(const QString& name);

    // Makes sure the speech process runs; whether it does.
    bool start();
    // `done` is called once when the speech has finished or failed, not when stopped.
    void speak(const QString& text, const QString& voice, std::function<void()> done);
    void begin(const QString& voice, std::function<void()> done);
    void append(const QString& text, const std::optional<QString>& voice = std::nullopt);
    void end();
    // Silences and forgets the current stream; its completion is dropped.
    void stop();
    // One text into one WAV file ("vesk-tg-…" in the temporary folder, owned by the
    // caller); nothing when it could not be made. Always answers, on the main thread.
    void render(const QString& text, const QString& voice, std::function<void(std::optional<QString>)> answer);
    QCoro::Task<std::optional<QString>> render(QString text, QString voice);

    // The loudness of the speech playing now, 0 … 1.
    double level() const;

    // Closes the speech process's input so that it ends (what is pending then
    // fails); false when none runs. For leaving tidily: the process otherwise
    // lives as long as the program.
    bool quit();

    // Called each time a chunk starts playing.
    std::function<void()> onPlay;
    // Characters accepted into the current stream, and of the chunks that started playing.
    int appendedChars = 0;
    int playedChars = 0;

Q_SIGNALS:
    // The speech process has ended (or failed to run); pending requests have failed.
    void processEnded();

private:
    // A reply line, or nothing when the process ended before answering.
    using Reply = std::function<void(const std::optional<QString>&)>;
    struct Chunk {
        QString text;
        QString voice;
    };

    void add(const QString& text, const std::optional<QString>& voice);
    void pump();
    void make(int index, const QString& text, const QString& voice, int gen);
    void chunkReply(int gen, int index, const QString& file, const std::optional<QString>& line);
    void received(const QString& text);
    void ended(Proc* proc, const ProcResult& result);
    void play(int index);
    void finishedPlaying(WavPlayerSound* sound);
    void complete();
    void dropPlayer();
    QString streamVoice(const QString& chosen);
    bool send(const QString& text, const QString& voice, const QString& out, Reply reply);

    Proc* m_proc = nullptr;
    QList<Reply> m_pending;
    QString m_buffer;
    int m_generation = 0;
    QList<Chunk> m_chunks;
    QMap<int, QString> m_made;
    int m_playing = -1;
    WavPlayerSound* m_player = nullptr;
    std::function<void()> m_onDone;
    QString m_voice = QStringLiteral("af_heart");
    bool m_ended = false;
    bool m_making = false;
    int m_nextToMake = 0;
    QMap<QString, QString> m_replaced;  // chosen voice → the one used, once per stream
};
