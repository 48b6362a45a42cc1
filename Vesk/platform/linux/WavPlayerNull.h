#pragma once
#include "platform/WavPlayerFile.h"
#include "platform/WavPlayerSound.h"

#include <QDateTime>
#include <QTimer>

// A sound on a machine without audio output: nothing is heard, but it lasts as
// long as the sound would, and its level follows the samples as if it played.
// The level's position comes from the program's clock (base/Time).
class WavPlayerNull final : public WavPlayerSound {
    Q_OBJECT
public:
    WavPlayerNull(const QString& path, WavPlayerFile file, QObject* parent = nullptr);

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    double averagePower() const override;

private:
    WavPlayerFile m_file;
    QTimer m_end;
    QDateTime m_started;
};
