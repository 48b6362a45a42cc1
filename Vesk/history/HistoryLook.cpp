/*
 * Turns the model's state into the texts and choices of the turns column and the detail, and
 * carries list selections back to it. Nothing is kept here, so each result holds only for the
 * moment of the call. A turn selection travels as an id, with or without "pin:" in front:
 * selectTurn looks it up among the model's turns, and turnSelection builds it again from the turn
 * and its tag.
 */
#include "history/HistoryLook.h"

#include "app/Dates.h"
#include "app/HistoryDate.h"
#include "base/Text.h"
#include "history/HistoryModel.h"


namespace HistoryLook {

QString k(qint64 n)
{
    if (n < 1000) return QString::number(n);
    // The unit is chosen before rounding, so 999,999 reads "1000k" and "1.0M" starts at 1,000,000.
    if (n < 1000000) return QString::asprintf("%.0fk", double(n) / 1000.0);
    return QString::asprintf("%.1fM", double(n) / 1000000.0);
}

TokenLine tokenLine(const HistorySession& session)
{
    const HistorySession::Tokens& t = session.tokens;
    // The three input counts are added before they are shortened: 1,200 + 30,000 + 400,000 gives
    // "431k in".
    return {Text::counted(session.requests, QStringLiteral("request"), QStringLiteral("requests")), k(t.out) + QStringLiteral(" out"),
            k(t.in + t.cacheWrite + t.cacheRead) + QStringLiteral(" in"),
            QStringLiteral("Tokens this session used, from Claude Code's own transcript. Input includes cache reads (") +
                k(t.cacheRead) + QStringLiteral(") and writes (") + k(t.cacheWrite) + QStringLiteral("), which is most of it.")};
}

QString findCount(const HistoryModel& model)
{
    const qsizetype n = model.lists().matches().size();
    if (n == 0) return QStringLiteral("None");
    // The index counts from 0, and a negative one reads as the first match: -1 gives 1, 2 gives 3.
    const int i = model.findIndex() < 0 ? 1 : model.findIndex() + 1;
    return QString::number(i) + QStringLiteral(" of ") + QString::number(n);
}

std::optional<QString> rowTime(const std::optional<QString>& at)
{
    if (!at) return std::nullopt;
    const auto date = HistoryDate::frac(*at);
    if (!date) return std::nullopt;
    return Dates::dayAt(*date, {.abbreviated = true});
}

std::optional<QString> detailTime(const std::optional<QString>& at)
{
    if (!at) return std::nullopt;
    const auto date = HistoryDate::frac(*at);
    if (!date) return std::nullopt;
    return Dates::dayAt(*date, {.weekday = true});
}

QString turnRowText(const HistoryTurn& turn)
{
    const QString prompt = turn.prompt.isEmpty() ? QStringLiteral("(an image)") : turn.prompt;
    return turn.byClaude == true ? QStringLiteral("Started by Claude: ") + prompt : prompt;
}

QString answerFacts(const HistoryTurn& turn)
{
    return QString::number(turn.tools) + QStringLiteral(" tool calls \u00B7 ") + k(turn.out) +
           QStringLiteral(" tokens out \u00B7 ") + k(turn.in) + QStringLiteral(" in");
}

Middle middle(const HistoryModel& model)
{
    // The pinned view wins even while a session is selected; detail() tests it first too, so both
    // columns agree.
    if (model.showPinnedTurns()) return Middle::pinnedAnswers;
    if (model.selected()) return Middle::session;
    return Middle::pickSession;
}

Detail detail(const HistoryModel& model)
{
    if (model.showPinnedTurns()) return model.pinnedPick() ? Detail::pinnedAnswer : Detail::pinPlaceholder;
    if (model.turn()) return Detail::turn;
    return Detail::pickPlaceholder;
}

std::optional<QString> turnSelection(const HistoryModel& model)
{
    if (!model.turn()) return std::nullopt;
    const QString id = model.turn()->id();
    // The tag tells whether the turn was picked by its "pin:" row. One left from another turn does
    // not match: for turn "a", "pin:a" is kept but "pin:b" gives "a".
    if (model.turnTag() == QStringLiteral("pin:") + id) return QStringLiteral("pin:") + id;
    return id;
}

void selectTurn(HistoryModel& model, const std::optional<QString>& value)
{
    model.setTurnTag(value);
    std::optional<HistoryTurn> picked;
    if (value) {
        // Only the lookup drops the four characters of "pin:"; the tag keeps them. An id that is
        // not listed clears the turn.
        const QString id = value->startsWith(QLatin1String("pin:")) ? value->mid(4) : *value;
        for (const HistoryTurn& t : model.turns()) {
            if (t.id() == id) {
                picked = t;
                break;
            }
        }
    }
    model.setTurn(picked);
}

std::optional<QString> pinSelection(const HistoryModel& model)
{
    if (!model.pinnedPick()) return std::nullopt;
    return model.pinnedPick()->id();
}

void selectPin(HistoryModel& model, const std::optional<QString>& value)
{
    // No value, or an id that no pin has, clears the pick.
    std::optional<PinnedTurn> picked;
    if (value) {
        for (const PinnedTurn& p : model.pinnedTurns()) {
            if (p.id() == *value) {
                picked = p;
                break;
            }
        }
    }
    model.setPinnedPick(picked);
}

}  // namespace HistoryLook
