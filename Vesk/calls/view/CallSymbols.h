#pragma once
#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// The call's symbols: those the shared table lacks (a slashed microphone or
// camera, the hang-up receiver, the display and a window) are drawn from ones it
// has; the rest are the shared ones.
namespace CallSymbols {

void paint(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour);
QIcon icon(const QString& name, const QColor& colour, int size);

}  // namespace CallSymbols
