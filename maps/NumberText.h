#pragma once
#include <optional>
#include <string_view>

// How the tool reads and rounds numbers, without Qt (Numbers is the face for QString).
namespace NumberText {

// The whole text as a decimal number: an optional sign, digits, a point, an exponent.
// No spaces, no "nan" or "inf", no hexadecimal; a value too large for a double does not read.
std::optional<double> read(std::string_view text);

// Metres as miles, to one decimal, halves away from zero.
double miles(double metres);

}  // namespace NumberText
