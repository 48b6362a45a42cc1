#include "Numbers.h"

#include <QRegularExpression>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

std::optional<double> Numbers::read(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("\\A[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\z"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    // The C locale's point, whatever the user's locale says.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin = text.toLatin1();
    errno = 0;
    const double value = strtod_l(latin.constData(), nullptr, c);
    // An overflow does not read; an underflow is as good as zero.
    if (!std::isfinite(value) || (errno == ERANGE && std::abs(value) >= 1.0)) return std::nullopt;
    return errno == ERANGE ? 0.0 : value;
}

double Numbers::miles(double metres)
{
    return std::round(metres / 1609.34 * 10) / 10;
}
