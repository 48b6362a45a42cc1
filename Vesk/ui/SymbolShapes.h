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
QPainterPath questionCircle(); // "questionmark.circle": a ring round a question mark
QPainterPath ring();                 // "circle": a ring
QPainterPath pauseCircle();          // "pause.circle": a ring around two bars
QPainterPath checkmarkCircleFill();  // "checkmark.circle.fill": a disk with a tick cut out
QPainterPath xmarkCircleFill();      // "xmark.circle.fill": a disk with a cross cut out
QPainterPath arrowUpCircleFill();    // "arrow.up.circle.fill": a disk with an up arrow cut out
QPainterPath plusMagnifier();        // "plus.magnifyingglass": a magnifying glass with a plus in it
QPainterPath minusMagnifier();       // "minus.magnifyingglass": the same with a minus
QPainterPath equalCircle();   // "equal.circle": a ring round two bars
QPainterPath minusCircle();   // "minus.circle": a ring with a bar across
QPainterPath thumbsUp();          // "hand.thumbsup": a raised thumb, outlined
QPainterPath thumbsUpFill();      // "hand.thumbsup.fill"
QPainterPath thumbsDown();        // "hand.thumbsdown": the same turned down
QPainterPath thumbsDownFill();    // "hand.thumbsdown.fill"
QPainterPath ellipsis();          // "ellipsis": three dots in a row
QPainterPath archivebox();        // "archivebox": a lidded box with a handle slot, outlined
QPainterPath archiveboxFill();    // "archivebox.fill"
QPainterPath bubbleRight();       // "bubble.right": a speech bubble with its tail on the right, outlined
QPainterPath bubbleRightFill();   // "bubble.right.fill"
QPainterPath textBubble();        // "text.bubble": an outlined bubble with two lines of text
QPainterPath bell();              // "bell"
QPainterPath bellSlash();         // "bell.slash": the bell struck through
QPainterPath arrowClockwiseCircle();  // "arrow.clockwise.circle": a ring round a turning arrow
QPainterPath checkmarkCircle();   // "checkmark.circle": a ring round a tick
QPainterPath minusCircleFill();   // "minus.circle.fill": a disk with a bar cut out
QPainterPath playCircle();        // "play.circle": a ring round a triangle
QPainterPath squareDashed();      // "square.dashed": a dashed rounded square
QPainterPath viewfinder();       // "camera.viewfinder": four corner brackets round a small square
QPainterPath flame();             // "flame"
QPainterPath personCropSquare();  // "person.crop.square": a person in a rounded square
QPainterPath personQuestion();    // "person.fill.questionmark": a person with a question mark beside
QPainterPath heartTextSquare();   // "heart.text.square": a heart in a rounded square
QPainterPath shippingBox();       // "shippingbox": a parcel with a band across its lid
QPainterPath chevronUpDown();     // "chevron.up.chevron.down": a chevron up over a chevron down
QPainterPath minus();             // "minus": a thick rounded bar
QPainterPath at();                // "at": the sign @

// A window with its title bar, and a screen on its stand: the share menu's entries.
QPainterPath window();
QPainterPath desktop();

}  // namespace SymbolShapes
