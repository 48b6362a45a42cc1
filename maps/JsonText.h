#pragma once
#include <string>
#include <string_view>

// JSON texts written byte for byte as Qt's compact JSON writes them, for the answers
// the tool gives without loading Qt.
namespace JsonText {

// A string (valid UTF-8) in quotes: quote, backslash and control characters escaped,
// the rest as it is.
std::string string(std::string_view utf8);
// A double: a whole number below 2^53 as an integer, else its shortest exact digits in
// plain or exponent form, whichever is shorter; "null" for what is not finite.
std::string number(double value);

}  // namespace JsonText
