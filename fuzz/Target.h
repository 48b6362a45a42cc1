#pragma once
// One fuzz target: a decoder of outside input, fed one input at a time.
#include <QByteArray>
#include <QList>

namespace Target {

// The target's name, as scripts/fuzz lists it.
extern const char* const name;
// Once, before the first input, inside the driver's temporary home.
void setUp();
// One input; a fault shows as a sanitizer report, never as a return value.
void one(const QByteArray& input);
// Inputs the mutations start from.
QList<QByteArray> seeds();
// Pieces worth inserting into an input (tokens of its format).
QList<QByteArray> words();

}  // namespace Target
