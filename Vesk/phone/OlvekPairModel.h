#pragma once
#include "phone/Olvek.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// What the pairing window shows, without a widget: the routes last looked up,
// the code panel, the code column's texts, the paired phones' rows and the
// ring footnote. The view paints it and calls its actions.
class OlvekPairModel : public QObject {
    Q_OBJECT
public:
    // The relay as the window names it: its address (empty: no relay) and its state.
    struct Relay {
        QString url;
        QString status;
    };

    struct Panel {
        enum class Kind { checking, code, message, spent };
        Kind kind = Kind::checking;
        std::optional<QString> link;  // the pair link the code encodes (Kind::code)
        QString text;                 // the message, or the spent panel's title
        QString note;                 // the spent panel's second line
        bool operator==(const Panel&) const = default;
    };

    struct Row {
        QString deviceId;
        QString name;
        QString detail;  // "Paired … · last seen …"
        bool canCall = false;
        bool operator==(const Row&) const = default;
    };

    // How the routes are looked up: the registry's own lookup unless a test gives one.
    using Lookup = std::function<QCoro::Task<OlvekPairing::Routes>()>;
    explicit OlvekPairModel(Olvek& olvek, Lookup lookup = {}, QObject* parent = nullptr);

    const QJsonArray& routes() const { return m_routes; }
    std::optional<QString> problem() const { return m_problem; }
    bool checking() const { return m_checking; }
    bool simulator() const { return m_simulator; }
    void setSimulator(bool on);
    // The simulator's loopback route while its switch is on, else the routes.
    QJsonArray shownRoutes() const;

    // A new code when there is none or it ran out, then the routes looked up again.
    void load();
    // "New code": always a fresh code, then load().
    void newCode();

    Panel panel() const;
    QString intro() const;
    bool callsOff() const;
    QString callsOffText() const { return QStringLiteral("Calls are off on this computer."); }
    QString callsButton() const;
    // "Works once, until <time>." while a code exists.
    std::optional<QString> worksUntil() const;
    QString reachText(const Relay& relay) const;
    QList<Row> rows() const;
    QString callTip() const;
    // Shown under the list while a phone is paired.
    std::optional<QString> footnote(const QString& ringStatus) const;

    static QString testCallLine() { return QStringLiteral("this is a test call from your computer. Can you hear me?"); }

Q_SIGNALS:
    void changed();

private:
    QPointer<Olvek> m_olvek;
    Lookup m_lookupRoutes;
    QJsonArray m_routes;
    std::optional<QString> m_problem;
    bool m_checking = true;
    bool m_simulator = false;
    quint64 m_lookup = 0;  // the latest lookup; an older one's answer is dropped
};
