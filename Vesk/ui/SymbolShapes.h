#pragma once
#include <QPainterPath>

// Our own outlines for symbol names the icon themes have nothing fitting for,
// drawn in a 24-unit square. The persona's looks are in app/Shapes.
namespace SymbolShapes {

QPainterPath person();        // "person.fill"
QPainterPath personCircle();  // "person.crop.circle"
QPainterPath newspaper();     // "newspaper"
QPainterPath speaker();       // "speaker.wave.2.fill"
QPainterPath expand();        // "arrow.down.left.and.arrow.up.right": arrows out to two corners
QPainterPath shrink();        // "arrow.up.right.and.arrow.down.left": arrows in from two corners
QPainterPath ellipsisCircle(); // "ellipsis.circle": a ring round three dots
QPainterPath ring();                 // "circle": a ring
QPainterPath pauseCircle();          // "pause.circle": a ring around two bars
QPainterPath checkmarkCircleFill();  // "checkmark.circle.fill": a disk with a tick cut out
QPainterPath xmarkCircleFill();      // "xmark.circle.fill": a disk with a cross cut out
QPainterPath arrowUpCircleFill();    // "arrow.up.circle.fill": a disk with an up arrow cut out
QPainterPath equalCircle();   // "equal.circle": a ring round two bars
QPainterPath minusCircle();   // "minus.circle": a ring with a bar across
QPainterPath thumbsUp();          // "hand.thumbsup": a raised thumb, outlined
QPainterPath thumbsUpFill();      // "hand.thumbsup.fill"
QPainterPath thumbsDown();        // "hand.thumbsdown": the same turned down
QPainterPath thumbsDownFill();    // "hand.thumbsdown.fill"

}  // namespace SymbolShapes
