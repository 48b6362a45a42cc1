#pragma once
#include "voice/LiveSessionDelegate.h"

#include <QObject>

namespace Telegram {

class Turns;

// Hears one live session for the conversation. Muted when the conversation gives
// up on its turn, so a late end of that turn cannot end the next one.
class SessionEar final : public QObject, public LiveSessionDelegate {
public:
    explicit SessionEar(Turns* turns) : m_turns(turns) {}
    void spoke(const QString& sentence, const QString& turn) override;
    void finished(const QString& turn, const std::optional<QString>& sessionID, bool ok) override;
    bool muted = false;

private:
    Turns* m_turns;
};

}  // namespace Telegram
