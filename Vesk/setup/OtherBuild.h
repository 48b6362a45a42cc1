#pragma once
#include <QString>
#include <optional>

// Another build of this program running beside this one: both would claim the
// same screenshot keys and the same Telegram bot, so the user keeps one.
namespace OtherBuild {

struct Running {
    QString bundleId;
    QString name;
    qint64 pid = 0;
};

// The first other build of this edition that runs, its builds taken in a fixed
// order (by identifier).
std::optional<Running> first();
// At start: warns about that build and acts on the answer: asks it to quit,
// quits this one, or keeps both.
void check();

}  // namespace OtherBuild
