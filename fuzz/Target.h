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
// Once, after the last input, while the application still exists: what the
// target keeps between inputs goes here, not with the statics at exit, as the
// program's own objects go before its application. Nothing unless a target has one.
void tearDown();
// Inputs the mutations start from.
QList<QByteArray> seeds();
// Pieces worth inserting into an input (tokens of its format).
QList<QByteArray> words();

}  // namespace Target
