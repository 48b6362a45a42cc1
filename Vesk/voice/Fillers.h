#pragma once
#include <QString>

// Short things to say while an agent uses a tool, in the user's language.
namespace Fillers {

// The filler for the `nth` tool call of a turn (1 for the first) of the tool
// `tool` ("mcp__tools__WebSearch": the part after the last "__" counts), in the
// language `lang` (an exact code of the eight known, else English).
QString filler(const QString& tool, int nth, const QString& lang);

}  // namespace Fillers
