#pragma once
#include "ui/Symbols.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;

// One symbol name, made ready when its holder gets it: what the name draws from
// is found then, so a paint only draws. A themed icon is drawn into a picture the
// first time it is painted at a colour and size, and that picture is kept here.
class Symbol {
public:
    Symbol() = default;  // no name: paints nothing
    explicit Symbol(const QString& name);

    const QString& name() const { return m_name; }
    bool isEmpty() const { return m_name.isEmpty(); }

    // Draws the symbol centred in `box`, as large as fits, in `colour`.
    void paint(QPainter* painter, const QRectF& box, const QColor& colour) const;

private:
    QString m_name;
    std::shared_ptr<const Symbols::Prepared> m_prepared;
    mutable Symbols::Kept m_kept;
};
