#pragma once
#include <QHashFunctions>
#include <QString>

// One lens: a Markdown file in a set's folder. Two lenses are the same when
// name, set and file are.
struct Lens {
    QString name;   // the file name without ".md", lower-cased
    QString group;  // the set that holds the file
    QString url;    // the file's path

    // How lists tell lenses apart: "<set>/<name>".
    QString id() const { return group + QLatin1Char('/') + name; }
    bool operator==(const Lens& o) const { return name == o.name && group == o.group && url == o.url; }
    bool operator!=(const Lens& o) const { return !(*this == o); }
};

inline size_t qHash(const Lens& lens, size_t seed = 0)
{
    return qHashMulti(seed, lens.name, lens.group, lens.url);
}
