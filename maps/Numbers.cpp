#include "Numbers.h"

#include "NumberText.h"

std::optional<double> Numbers::read(const QString& text)
{
    // Anything past ASCII is no digit, sign or point: it reads as '?' and fails.
    return NumberText::read(text.toLatin1().toStdString());
}

double Numbers::miles(double metres) { return NumberText::miles(metres); }
