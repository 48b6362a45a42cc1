#pragma once
#include <QString>

// How the history's search, find and name order compare texts: under the
// user's locale, without regard to case, with runs of digits as numbers.
namespace HistoryText {

// Whether `text` contains `search`, case ignored under the user's locale.
bool contains(const QString& text, const QString& search);
// The order file browsers use: negative when a comes first.
int compareNames(const QString& a, const QString& b);

}  // namespace HistoryText
