#pragma once
#include "history/StatusRow.h"
#include "history/StatusSession.h"

#include <QList>
#include <QString>
#include <optional>

// What a live status panel says, as plain data: the menu's label, the header,
// the notes, and for each row its mark, title and status text. The panel's
// widget only draws this.
namespace StatusLines {

// How a row's state is marked. `symbol` is empty for the working dots.
struct Mark {
    enum class Tint { ink, green, red, orange };
    QString symbol;
    Tint tint = Tint::ink;
    qreal opacity = 1.0;

    bool dots() const { return symbol.isEmpty(); }
    bool operator==(const Mark&) const = default;
};

struct Line {
    QString title;
    Mark mark;
    bool struck = false;  // done: struck through and dimmed
    QString status;

    bool operator==(const Line&) const = default;
};

Mark mark(StatusRow::State state);
// "to do"; "working · 1m 15s", "done · 4s", or the bare word without a start time.
QString label(const StatusRow& row);
Line line(const StatusRow& row);
QList<Line> lines(const QList<StatusRow>& rows);

// The session menu's label: the followed session's title, else "Pick a session".
QString menuLabel(const std::optional<StatusSession>& session);
QString header(bool tasks);
// "3 earlier steps done"; empty below 1.
QString earlier(int count);
// Shown in place of rows when there are none.
QString empty(bool followed);
QString footnote(bool tasks);

}  // namespace StatusLines
