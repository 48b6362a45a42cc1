#pragma once
#include "phone/PhonePairCode.h"
#include "phone/PhoneRelay.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

// The one-time pairing code, the routes by which a phone can reach this
// computer, and the pair link that carries both.
class OlvekPairing : public QObject {
public:
    struct Code {
        QString value;  // 32 lower-case hex characters
        QDateTime exp;  // made + 600 s
    };
    // The routes by which a phone can reach this computer ("kind", "url", …),
    // and the private-network problem when there is none.
    struct Routes {
        QJsonArray list;
        std::optional<QString> problem;
    };

    // `relay` answers the relay part in use; `changed` is called when the code changes.
    OlvekPairing(std::function<PhoneRelay&()> relay, std::function<void()> changed);

    std::optional<Code> code() const { return m_code; }
    const QSet<QString>& used() const { return m_used; }
    const QJsonArray& lastRoutes() const { return m_lastRoutes; }

    // A fresh code for 600 s, replacing any other.
    void newCode();
    // Takes the code a phone offers, the cloud record's or ours, each once;
    // the error code when it is refused.
    std::optional<QString> redeem(const QString& code, PhonePairCode& cloud);
    // Keeps the routes found last, unless none were found.
    void keepRoutes(const QJsonArray& list);
    // The private-network route, or the problem that kept it away.
    static QCoro::Task<std::pair<std::optional<QJsonObject>, std::optional<QString>>> route();
    // The private-network route, then the relay's.
    QCoro::Task<Routes> routes();
    // scheme://pair?v=1&p=<payload>; nothing without a code or routes.
    std::optional<QString> pairURL(const QJsonArray& routes) const;
    // "dunmarra-olvek", or "quindle-olvek" in edition ostrilla.
    static QString scheme();

    static constexpr int codeSeconds = 600;

private:
    std::function<PhoneRelay&()> m_relay;
    std::function<void()> m_changed;
    std::optional<Code> m_code;
    QSet<QString> m_used;
    QJsonArray m_lastRoutes;
};
