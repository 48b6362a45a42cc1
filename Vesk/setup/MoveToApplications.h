#pragma once
#include <QString>

// The offer to move the program out of a disk image or a translocated copy.
// Programs here are not run from either, so the rule never applies: the check
// stays for the start-up schedule, and says so in the log if it ever does.
namespace MoveToApplications {

// A path under "/Volumes/" or holding "/AppTranslocation/".
bool applies(const QString& path);
void check();

}  // namespace MoveToApplications
