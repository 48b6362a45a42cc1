#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

std::string JsonText::string(std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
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
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    if (digits == "0") return sign + "0";
    // Where the point falls after the digits' first: 1 for d.ddd.
    const int point = exponent + 1;
    const int count = int(digits.size());
    // The exponent form costs "e+dd" and a point: the plain form wins while no longer.
    constexpr int exponentCost = 4;
    const bool plain = point <= 0 ? 1 - point <= exponentCost : point <= count + exponentCost;
    std::string out = sign;
    if (plain) {
        if (point <= 0) {
            out += "0." + std::string(size_t(-point), '0') + digits;
        } else if (point >= count) {
            out += digits + std::string(size_t(point - count), '0');
        } else {
            out += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (count > 1) out += "." + digits.substr(1);
    const int shown = point - 1;
    out += shown < 0 ? "e-" : "e+";
    const std::string magnitude = std::to_string(std::abs(shown));
    out += (magnitude.size() < 2 ? "0" : "") + magnitude;
    return out;
}
