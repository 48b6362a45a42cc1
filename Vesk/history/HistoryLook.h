#pragma once
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"
#include "history/PinnedTurn.h"

#include <QString>
#include <optional>

class HistoryModel;

// The texts of the turns column and the turn detail, worked out without drawing.
namespace HistoryLook {

// A token count in short: 999, 12k, 1000k, 1.2M (C conventions, "." as the mark).
QString k(qint64 n);

struct TokenLine {
    QString requests;  // "<n> requests"
    QString out;       // "<k> out"
    QString in;        // "<k> in": input, cache writes and cache reads together
    QString tooltip;
    bool operator==(const TokenLine&) const = default;
};
TokenLine tokenLine(const HistorySession& session);

// The find bar's count: "None", or "<i> of <n>".
QString findCount(const HistoryModel& model);

// A turn's time for its row (abbreviated date, short time) and for the detail
// (complete date, short time); only stamps with fractional seconds have one.
std::optional<QString> rowTime(const std::optional<QString>& at);
std::optional<QString> detailTime(const std::optional<QString>& at);

// A turn row's first line: the prompt ("(an image)" when empty), after
// "Started by Claude: " for a task handed on by another session.
QString turnRowText(const HistoryTurn& turn);
// The facts under the answer header: "<tools> tool calls · <k> tokens out · <k> in".
QString answerFacts(const HistoryTurn& turn);

// What the middle column shows.
enum class Middle { pinnedAnswers, session, pickSession };
Middle middle(const HistoryModel& model);

// What the detail column shows.
enum class Detail { pinnedAnswer, pinPlaceholder, turn, pickPlaceholder };
Detail detail(const HistoryModel& model);
inline const QString pinPlaceholder = QStringLiteral("Pin a prompt from any session (right-click it, or the pin button).");
inline const QString pickTurn = QStringLiteral("Pick a turn");

// The turns list's selection, read from the model and written to it.
std::optional<QString> turnSelection(const HistoryModel& model);
void selectTurn(HistoryModel& model, const std::optional<QString>& value);
// The pinned answers list's selection.
std::optional<QString> pinSelection(const HistoryModel& model);
void selectPin(HistoryModel& model, const std::optional<QString>& value);

}  // namespace HistoryLook
