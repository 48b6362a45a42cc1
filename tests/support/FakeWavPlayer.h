#pragma once
#include "base/Files.h"
#include "platform/WavPlayer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class FakeWavPlayer;

// A sound of FakeWavPlayer: it plays until the test says it has finished.
class FakeWavPlayerSound final : public WavPlayerSound {
    Q_OBJECT
public:
    FakeWavPlayerSound(const QString& path, FakeWavPlayer& player) : WavPlayerSound(path), m_player(player) {}
    ~FakeWavPlayerSound() override;

    void play() override;
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }
    double averagePower() const override;

    // Reaches its end.
    void finish()
    {
        m_playing = false;
        Q_EMIT finished();
    }

private:
    FakeWavPlayer& m_player;
    bool m_playing = false;
};

// Records what is played instead of playing it, for the life of the object:
// every file opened (with its bytes at that moment) and every sound started.
class FakeWavPlayer final : public QObject, public WavPlayer {
    Q_OBJECT
public:
    FakeWavPlayer() { setForTesting(this); }
    ~FakeWavPlayer() override { setForTesting(nullptr); }

    bool failing = false;     // every open fails
    double power = -160.0;    // what every playing sound reports
    QStringList opened;       // paths, in order
    QList<QByteArray> audio;  // each opened file's bytes
    QStringList started;      // paths of the sounds started, in order
    QPointer<FakeWavPlayerSound> current;  // the sound started last, while it exists

    std::unique_ptr<WavPlayerSound> open(const QString& path, QString* error = nullptr) override
    {
        const auto bytes = Files::contents(path);
        if (failing || !bytes) {
            if (error) *error = QStringLiteral("cannot play ") + path;
            return nullptr;
        }
        opened << path;
        audio << *bytes;
        return std::make_unique<FakeWavPlayerSound>(path, *this);
    }

    // The sound playing now reaches its end; false when none plays.
    bool finishCurrent()
    {
        if (!current || !current->isPlaying()) return false;
        current->finish();
        return true;
    }

Q_SIGNALS:
    void playing(const QString& path);

private:
    friend class FakeWavPlayerSound;
    void began(FakeWavPlayerSound* sound)
    {
        current = sound;
        started << sound->path();
        Q_EMIT playing(sound->path());
    }
};

inline FakeWavPlayerSound::~FakeWavPlayerSound() = default;

inline void FakeWavPlayerSound::play()
{
    m_playing = true;
    m_player.began(this);
}

inline double FakeWavPlayerSound::averagePower() const
{
    return m_player.power;
}
