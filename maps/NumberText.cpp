#include "NumberText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]? (digits [.] digits? | . digits) ([eE] [+-]? digits)?, and nothing else.
bool wellFormed(std::string_view t)
{
    size_t i = 0;
    const size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t whole = 0, fraction = 0;
    while (i < n && isDigit(t[i])) ++i, ++whole;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) ++i, ++fraction;
    }
    if (whole == 0 && fraction == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && isDigit(t[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == n;
}

}  // namespace

std::optional<double> NumberText::read(std::string_view text)
{
    if (!wellFormed(text)) return std::nullopt;
    // The C locale's point, whatever the user's locale says.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string ended(text);
    errno = 0;
    const double value = strtod_l(ended.c_str(), nullptr, c);
    // An overflow does not read; an underflow is as good as zero.
    if (!std::isfinite(value) || (errno == ERANGE && std::abs(value) >= 1.0)) return std::nullopt;
    return errno == ERANGE ? 0.0 : value;
}

double NumberText::miles(double metres)
{
    return std::round(metres / 1609.34 * 10) / 10;
}
