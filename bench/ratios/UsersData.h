#pragma once
// The data users have, for the sections that read runs: each mission with its
// person, `meta.json` and reports of 2-5 kB.
#include "ratios/Bench.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace RatioBench {

// Each mission in `data` given its person, as the program's first start does.
void adoptPeople(const QString& data);
// `missions` missions of `runs` runs, each mission with its person.
void buildUsersData(const QString& data, int missions, int runs);
// The assistant's own chats, beside the missions' runs in the users' home.
inline constexpr int assistantRuns = 30;
// The assistant set up: its agent and chats in `data`, its name and look in `home`'s settings.
void addAssistant(const QString& home, const QString& data);
// A home holding 100 x 300 runs and the assistant set up, built once (kept in VESK_BENCH_FULL_DATA when set).
Home& fullHome();
// Removes that home, at the end of the run.
void dropFullHome();
// The 300 x 1000 set's folder: VESK_BENCH_BIG_DATA, else a temporary folder.
QString bigData(std::unique_ptr<QTemporaryDir>& temporary);

}  // namespace RatioBench
