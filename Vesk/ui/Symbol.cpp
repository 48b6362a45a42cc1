/*
 * Resolves a symbol name once at construction, so that later paints reuse the found result.
 */
#include "ui/Symbol.h"

Symbol::Symbol(const QString& name) : m_name(name)
{
    // An empty name leaves m_prepared null.
    if (!name.isEmpty()) m_prepared = Symbols::prepared(name);
}

void Symbol::paint(QPainter* painter, const QRectF& box, const QColor& colour) const
{
    if (m_prepared) Symbols::paint(painter, box, *m_prepared, colour, m_kept);
}
