#pragma once
#include <QPainterPath>
#include <QStringList>

// The names Symbols knows: for each, the theme icons that look like it and,
// where the themes have nothing fitting, a shape of our own.
namespace SymbolTable {

// Painting scales a shape's bounds to fit its box, so each keeps its own units.
using Shape = QPainterPath (*)();

struct Entry {
    const char* name;
    QStringList themeIcons;  // first one found wins
    Shape shape;             // drawn when no theme icon is found (or none is named)
};

const QList<Entry>& table();
// The entry of `name`; null for a name the table lacks.
const Entry* entryFor(const QString& name);

}  // namespace SymbolTable
