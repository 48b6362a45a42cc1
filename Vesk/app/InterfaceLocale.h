#pragma once
#include <QLocale>

// The interface is in English only, so dates, day names and AM/PM markers are in
// English too, whatever language the desktop runs in; the region's conventions
// (the order of day and month, the 24-hour clock) still follow the system's.
namespace InterfaceLocale {

// English in the territory of `system` (English of its own when Qt knows none there).
QLocale make(const QLocale& system = QLocale::system());
// Makes it the default locale, which every QLocale() of the program formats with.
void install();

}  // namespace InterfaceLocale
