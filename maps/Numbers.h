#pragma once
#include <QString>
#include <optional>

// How the tool reads and rounds numbers.
namespace Numbers {

// The whole text as a decimal number: an optional sign, digits, a point, an exponent.
// No spaces, no "nan" or "inf", no hexadecimal; a value too large for a double does not read.
std::optional<double> read(const QString& text);

// Metres as miles, to one decimal, halves away from zero.
double miles(double metres);

}  // namespace Numbers
