#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

// The call's camera over the platform's default video input: started and
// stopped by the call, it turns the latest frame into a small PNG for a turn
// only when asked. Main thread, except `snapshot`, which any thread may call.
class CallCamera : public QObject {
    Q_OBJECT
public:
    static CallCamera& shared();
    using QObject::QObject;

    void start();
    void stop();
    bool running() const { return m_running; }
    std::optional<QString> problem() const { return m_problem; }

    // The latest frame at most `maxWidth` wide (never enlarged), as a new file
    // "vesk-camera-<uuid>.png" in the temporary folder, readable only by the user.
    // Nothing before the first frame or after a stop.
    static std::optional<QString> snapshot(int maxWidth);

Q_SIGNALS:
    void changed();

private:
    bool m_running = false;
    std::optional<QString> m_problem;
};

namespace CallPictures {
// `image` at most `maxWidth` wide (never enlarged) as a new PNG file "<prefix><uuid>.png"
// in the temporary folder, created readable by the user alone: it shows them or
// their screen. Nothing when the image is empty or the file cannot be written.
std::optional<QString> write(const QString& prefix, const QImage& image, int maxWidth);
}  // namespace CallPictures
