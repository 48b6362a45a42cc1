#pragma once
#include "agents/Mission.h"

#include <QString>

// What an agent reads, on one line: "r/ClaudeAI, HN “AI agents”, example.com".
// The fleet charts, the contacts and a person's persona all show it.
namespace SourcesLabel {

// Subreddits as "r/<name>", the Hacker News query as "HN “<query>”" (also when
// empty), web entries by their host (an address without a host as written,
// anything else as "web “<entry>”"), parcels as "USPS <code>", then
// "calendar + mail" when `mine`; joined by ", ". "the web" when nothing is read.
QString of(const Mission::Sources& sources);

}  // namespace SourcesLabel
