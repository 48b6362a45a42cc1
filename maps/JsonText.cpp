/*
 * Writes strings and doubles as JSON text without Qt, matching Qt's compact output. Strings are
 * escaped byte by byte; doubles are taken apart into sign, digits and exponent, then put together
 * in two forms of which the shorter wins.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

std::string JsonText::string(std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the u < 0x20 test,
        // breaking UTF-8 text.
        const auto u = static_cast<unsigned char>(c);
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                // The two hex digits of the byte: 0x1f gives 1, then f.
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonText::number(double value)
{
    if (!std::isfinite(value)) return "null";
    // A whole number a double holds exactly Qt keeps as an integer (minus zero is zero).
    constexpr double exactLimit = 9007199254740992.0;  // 2^53
    if (value == std::trunc(value) && std::abs(value) < exactLimit) return std::to_string(std::int64_t(value));
    // The shortest digits that read back as the value, as d.ddde±x.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc()) return "null";
    std::string_view text(buffer, size_t(end - buffer));
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // atoi takes the sign along: "-07" gives -7 and "+20" gives 20.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // Where the point falls after the digits' first: 1 for d.ddd.
    const int point = exponent + 1;
    // For 0.00015 the digits are 15, exponent -4 and point -3: "0.00015" ties with "1.5e-04", so
    // plain wins. For 0.000015 it is 8 characters against the 7 of "1.5e-05", so the exponent form
    // wins.
    const int count = int(digits.size());
    std::string plain;
    if (point <= 0)
        plain = "0." + std::string(size_t(-point), '0') + digits;
    else if (point >= count)
        plain = digits + std::string(size_t(point - count), '0');
    else
        plain = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    scientific += exponent < 0 ? "e-" : "e+";
    const std::string magnitude = std::to_string(std::abs(exponent));
    // Pads the exponent to at least two digits: 5 becomes 05, 120 stays.
    scientific += (magnitude.size() < 2 ? "0" : "") + magnitude;
    // Whichever form is shorter, the plain one when they tie.
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}
