#pragma once
#include <QString>
#include <optional>

// One ticket of the practice workflow: the same kind of facts as a board
// card, with the practice run's own four states.
struct MockTicket {
    qint64 id = 0;
    QString repo;
    QString title;
    QString about;
    QString estimate;               // as written, "2h"
    std::optional<QString> reason;  // why it has its rank
    std::optional<qint64> rank;     // 1 first
    bool picked = false;            // in the current milestone
    QString state = QStringLiteral("proposed");  // "proposed", "queued", "doing", "done"
    std::optional<QString> answer;  // the reply to the last question about it
    std::optional<QString> proof;   // "mock-" and seven hex digits, once done

    bool operator==(const MockTicket&) const = default;
};

size_t qHash(const MockTicket& ticket, size_t seed = 0);
