#pragma once
// One fuzz target: a decoder of outside input, fed one input at a time. Every
// target registers itself by name; the one fuzz program runs the target it is named.
#include <QByteArray>
#include <QList>

struct Target {
    // The target's name, as scripts/fuzz and the suite name it.
    const char* name;
    // Once, before the first input, inside the driver's temporary home (may be null).
    void (*setUp)();
    // One input; a fault shows as a sanitizer report, never as a return value.
    void (*one)(const QByteArray& input);
    // Once, after the last input, while the application still exists: what the
    // target keeps between inputs goes here, not with the statics at exit, as the
    // program's own objects go before its application (may be null).
    void (*tearDown)();
    // Inputs the mutations start from.
    QList<QByteArray> (*seeds)();
    // Pieces worth inserting into an input (tokens of its format).
    QList<QByteArray> (*words)();

    // Every target, as registered at start.
    static QList<const Target*>& all();
};

// Registers a target at start, from the target's file: `const RegisteredTarget r{Target{...}};`.
struct RegisteredTarget {
    explicit RegisteredTarget(Target target);
    Target target;
};
