#pragma once
#include <QString>
#include <optional>

// Where the engine lives and the PATH every child process gets.
namespace Vesk {

// VESK_ROOT when set and not empty; else the "VeskRootPath" property ("@bundle":
// the folder "vesk" in the application's resources); else nothing. Read afresh each time.
std::optional<QString> root();
// The home folder's .local/bin, then the usual system folders. Fixed on first use.
QString path();

}  // namespace Vesk
