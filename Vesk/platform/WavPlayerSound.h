#pragma once
#include <QObject>
#include <QString>

// One WAV file being played, made by WavPlayer::open. Lives on the main thread
// and reports there.
class WavPlayerSound : public QObject {
    Q_OBJECT
public:
    explicit WavPlayerSound(QString path, QObject* parent = nullptr) : QObject(parent), m_path(std::move(path)) {}

    QString path() const { return m_path; }

    virtual void play() = 0;
    // Silences the sound at once; finished() does not follow.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // The loudness of the first channel over the moment just played, in
    // decibels: 0 is full scale, -160 silence.
    virtual double averagePower() const = 0;

Q_SIGNALS:
    // Played to its end, or the output failed on the way: either way it is over.
    void finished();

private:
    QString m_path;
};
