#pragma once
#include <QString>

// What phone calls and calls on this computer share: the marker with which an
// agent hangs up, and the test for hearing the agent's own voice back.
namespace PhoneTalk {

// Asked for at the end of a goodbye; never spoken or shown.
QString endMark();

// Whether the heard words are mostly the agent's own (60 % or more of them,
// repeats counted, among the said words). Words are runs of letters and
// digits, compared in lower case; no words on either side is no echo.
bool isEcho(const QString& heard, const QString& said);

}  // namespace PhoneTalk
