#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// What phone calls and calls on this computer share: the marker with which an
// agent hangs up, and the test for hearing the agent's own voice back.
namespace PhoneTalk {

// The opening question that depends on the hour of the day (0–23).
QString hourQuestion(int hour);

// Asked for at the end of a goodbye; never spoken or shown.
QString endMark();

// Whether the heard words are mostly the agent's own (60 % or more of them,
// repeats counted, among the said words). Words are runs of letters and
// digits, compared in lower case; no words on either side is no echo.
bool isEcho(const QString& heard, const QString& said);

// Whether the phone can reach this computer over the user's tailnet: the
// computer's name there ("host"), or a problem text for the user. Exactly one
// of the two is set.
struct TailnetCheck {
    std::optional<QString> host;
    std::optional<QString> problem;
};

// The `tailscale` program on the children's PATH; nothing when there is none.
std::optional<QString> tailscaleProgram();
// Everything `tailscale <args>` wrote on both streams, ended after 5 s; empty
// when it could not start or wrote bytes that are not UTF-8.
QCoro::Task<QString> tailscale(QStringList args);
// Asks tailscale for its state, the HTTPS forwarding to the local server's port
// and this computer's name, in that order; each problem is logged as well.
QCoro::Task<TailnetCheck> tailnetCheck();

// The call trace: "<data home>/phone/trace.log".
QString traceFile();
// Appends "yyyy-MM-dd HH:mm:ss.SSS  <text>" (local time, line feeds in the
// text turned into spaces). The file is made 0600 in a 0700 folder; past
// 1 MB it becomes "trace.log.1" (replacing the older one) and a new file
// begins. Never fails for the caller: a line that cannot be written is lost.
void trace(const QString& text);
constexpr qint64 traceLimit = 1024 * 1024;

}  // namespace PhoneTalk
