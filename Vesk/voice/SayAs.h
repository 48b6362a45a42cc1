#pragma once
#include <QHashFunctions>
#include <QString>

// One pronunciation pair: a name as written and how the voice says it.
struct SayAs {
    QString name;
    QString say;

    friend bool operator==(const SayAs& a, const SayAs& b) { return a.name == b.name && a.say == b.say; }
    friend bool operator!=(const SayAs& a, const SayAs& b) { return !(a == b); }
    friend size_t qHash(const SayAs& p, size_t seed = 0) { return qHashMulti(seed, p.name, p.say); }
};
