/*
 * Plays the application's own WAV files by name and rings the desktop's bell. play() finds the
 * file under the resources folder, opens it through the shared WavPlayer and returns while it
 * sounds. beep() prefers the X server's bell and falls back to Qt's.
 */
#include "platform/Sounds.h"

#include "base/Log.h"
#include "platform/AppInfo.h"
#include "platform/WavPlayer.h"
#include "platform/linux/X11Connection.h"

#include <QApplication>
#include <QFileInfo>

namespace {

class LinuxSounds final : public Sounds {
public:
    bool play(const QString& name) override
    {
        const auto folder = AppInfo::resourcesFolder();
        const QString path = folder ? *folder + QStringLiteral("/sounds/") + name + QStringLiteral(".wav") : QString();
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            Log::line(QStringLiteral("sound: no sound named ") + name);
            return false;
        }
        QString error;
        std::unique_ptr<WavPlayerSound> sound = WavPlayer::shared().open(path, &error);
        if (!sound) {
            Log::line(QStringLiteral("sound: ") + name + QStringLiteral(" cannot play: ") + error);
            return false;
        }
        // Kept until it has played; the ones still playing go with this object.
        WavPlayerSound* playing = sound.release();
        // Ownership passes from the unique_ptr to m_playing as parent.
        playing->setParent(&m_playing);
        // Connected before play(), so an early end is not missed; deleteLater because the sound is
        // still emitting when this runs.
        QObject::connect(playing, &WavPlayerSound::finished, playing, &QObject::deleteLater);
        playing->play();
        return true;
    }

    void beep() override
    {
        // The X server's bell reaches the desktop under any platform of ours.
        if (!m_x11) m_x11 = X11Connection::open();
        // A failed open leaves m_x11 null, so the next beep tries again.
        if (m_x11 && m_x11->alive()) {
            xcb_bell(m_x11->connection(), 0);
            // xcb only queues the bell; the flush sends it now.
            m_x11->flush();
            return;
        }
        QApplication::beep();
    }

private:
    QObject m_playing;
    std::shared_ptr<X11Connection> m_x11;
};

}  // namespace

std::unique_ptr<Sounds> Sounds::makeNative()
{
    return std::make_unique<LinuxSounds>();
}
