#pragma once
#include "Place.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

class TownTable;

// The place library's towns as an index of our own, written at build time and mapped in
// one go: the library unpacks and decodes all its towns on every run, which costs far
// more than the question. Answers as the library does, in its order.
class TownIndex {
public:
    // The index at `path`, or nothing with the reason when it is missing, damaged or
    // made from another version of the library.
    static std::unique_ptr<TownIndex> open(const QString& path, QString* why);
    // VESK_MAPS_TOWNS when set; else share/vesk-maps/towns.index beside the program (a
    // build tree) or one folder up from it (an installed tree).
    static QString defaultPath();

    ~TownIndex();
    TownIndex(const TownIndex&) = delete;
    TownIndex& operator=(const TownIndex&) = delete;

    // Whether the library would name towns here as the index does: no translation of
    // the place names in effect, and words turned to ASCII the same way.
    bool fitsHere(QString* why) const;
    int size() const;
    // The towns matching the query, as the library ranks them.
    QList<Place> townsMatching(const QString& query) const;
    // The same with the weight the library gives each.
    QList<std::pair<Place, double>> weighed(const QString& query) const;

private:
    explicit TownIndex(std::unique_ptr<TownTable> table);

    std::unique_ptr<TownTable> m_table;
};
