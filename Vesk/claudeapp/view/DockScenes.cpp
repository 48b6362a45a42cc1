/*
 * Builds the widgets that the dock's render scenes draw, and the sample geometry behind one of
 * them. scenes() pairs a scene name and a size with a builder function, and the builder returns a
 * finished widget that the caller owns. The pin scene turns the list from sketches() into small
 * captioned drawings, with dockBeside() working out the dock's rectangle in coordinates that run
 * upwards. The icon scene lines up real DockIcon widgets in fixed states, and the dock scene
 * refreshes the shared agent store before it builds the picture from it.
 */
#include "claudeapp/view/DockScenes.h"

#include "claudeapp/DockTile.h"
#include "claudeapp/OverlayGeometry.h"
#include "agents/AgentStore.h"
#include "claudeapp/view/DockIcon.h"
#include "claudeapp/view/OverlayPicture.h"
#include "ui/Panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace DockScenes {
namespace {

constexpr QSizeF desk{1440, 900};
constexpr QSizeF dock{222, 520};

class SketchView : public QWidget {
public:
    // 288 × 180 is a fifth of the 1440 × 900 desk both ways, so one scale, 0.2, serves x and y.
    explicit SketchView(const Sketch& sketch) : m_sketch(sketch) { setFixedSize(288, 180); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double scale = width() / desk.width();
        // The sketch's y runs up from the bottom and the painter's runs down, so the top edge
        // becomes the y. A window at y 60 and 780 high has its top at 840 and is drawn from (900 -
        // 840) × 0.2 = 12.
        auto flip = [&](const QRectF& r) {
            return QRectF(r.x() * scale, (desk.height() - OverlayGeometry::maxY(r)) * scale, r.width() * scale,
                          r.height() * scale);
        };
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.55f);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        // Moved in by half a point, so the 1 point line lies on whole pixels and inside the
        // widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QColor grey(142, 142, 147);
        grey.setAlphaF(0.45f);
        Panel::paint(p, flip(m_sketch.claude), 6 * scale, grey);
        QColor blue(0, 122, 255);
        blue.setAlphaF(0.85f);
        Panel::paint(p, flip(dockBeside(m_sketch)), 6 * scale, blue);
    }

private:
    // A copy: pin() makes the views from a temporary list that is gone by the time they paint.
    Sketch m_sketch;
};

// Returns a cell without a parent that owns both the picture and the label; the layout the cell is
// added to takes it over. A captionWidth of 0 leaves the label at its natural width.
QWidget* captioned(QWidget* picture, const QString& caption, int spacing, int captionWidth)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* label = new QLabel(caption);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (captionWidth > 0) label->setFixedWidth(captionWidth);
    column->addWidget(label, 0, Qt::AlignHCenter);
    return cell;
}

RenderScene::Drawn pin(const QString&)
{
    auto view = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(view.get());
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addStretch();
    for (const Sketch& s : sketches()) row->addWidget(captioned(new SketchView(s), s.title, 6, 0));
    row->addStretch();
    return {std::move(view), {}};
}

class Gradient : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor::fromRgbF(0.25f, 0.3f, 0.4f));
        g.setColorAt(1, QColor::fromRgbF(0.4f, 0.35f, 0.3f));
        p.fillRect(rect(), g);
    }
};

// The program's icon, drawn to fill its frame.
class IconPicture : public QWidget {
public:
    explicit IconPicture(int side) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap picture = QApplication::windowIcon().pixmap(size() * devicePixelRatioF());
        if (!picture.isNull()) p.drawPixmap(QRectF(rect()), picture, QRectF(picture.rect()));
    }
};

// Centres the picture in a square of a given side, so captions below start at the same height
// whatever size the picture asks for.
QWidget* framed(QWidget* picture, int side)
{
    auto* box = new QWidget;
    box->setFixedSize(side, side);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(picture, 0, Qt::AlignCenter);
    return box;
}

RenderScene::Drawn dockIcon(const QString&)
{
    const double n = DockTile::size();
    const int whole = int(n);
    const int side = int(std::lround(n)) + 12;
    auto view = std::make_unique<Gradient>();
    // The captions inherit this palette from the view, which makes them white on the dark
    // gradient.
    QPalette light = view->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    view->setPalette(light);
    auto* row = new QHBoxLayout(view.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(18);
    row->setAlignment(Qt::AlignTop);
    row->addStretch();
    using Phase = VoiceAgent::Phase;
    // This desktop has no Dock: the first cell is the program's own icon.
    row->addWidget(captioned(framed(new IconPicture(side - 12), side), QStringLiteral("App icon\n%1 pt").arg(whole), 8, 120),
                   0, Qt::AlignTop);
    row->addWidget(captioned(framed(new DockIcon(n, Phase::idle, 0, false), side),
                             QStringLiteral("floating, collapsed\n%1 pt").arg(whole), 8, 120),
                   0, Qt::AlignTop);
    row->addWidget(captioned(framed(new DockIcon(n, Phase::idle, 3, false), side), QStringLiteral("with 3 unread\n(Ostrilla)"), 8, 120),
                   0, Qt::AlignTop);
    row->addWidget(captioned(framed(new DockIcon(n, Phase::thinking, 0, false), side),
                             QStringLiteral("while Mirel thinks\n(Ostrilla)"), 8, 120),
                   0, Qt::AlignTop);
    row->addStretch();
    return {std::move(view), {}};
}

// The dock after a store refresh, at its ideal size in the scene's frame.
RenderScene::Drawn dockPicture(const QString&)
{
    // Before the picture is built, since the dock's view reads the agents and runs from this
    // store.
    AgentStore::shared().refresh();
    return {RenderScene::centred(OverlayPicture::picture().release()), {}};
}

}  // namespace

// The last sketch keeps the second one's offset and changes the window alone, to show where the
// same offset puts the dock beside a smaller window.
QList<Sketch> sketches()
{
    return {
        {QStringLiteral("pinned at the top"), QRectF(80, 60, 900, 780), 0},
        {QStringLiteral("pinned in the middle"), QRectF(80, 60, 900, 780), -160},
        {QStringLiteral("dragged to the bottom"), QRectF(80, 60, 900, 780), -700},
        {QStringLiteral("middle, then Claude resized"), QRectF(200, 260, 760, 560), -160},
    };
}

// The anchor is taken as the dock's top right corner, so the width and height come off it: a
// corner at (1202, 840) gives a dock whose bottom left is at (980, 320).
QRectF dockBeside(const Sketch& s)
{
    const QPointF corner = OverlayGeometry::pinnedAnchor(s.claude, dock, QPointF(0, s.offset), true);
    return {corner.x() - dock.width(), corner.y() - dock.height(), dock.width(), dock.height()};
}

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    // The pin scene's row needs 4 × 288 for the sketches, 3 × 14 between them and 2 × 16 at the
    // sides, 1226 in all, which fits in 1260.
    return {
        {QStringLiteral("pin"), M::exact, {1260, 240}, 2, pin},
        {QStringLiteral("dock-icon"), M::exact, {640, 190}, 2, dockIcon},
        {QStringLiteral("dock"), M::exact, {260, 900}, 2, dockPicture},
    };
}

}  // namespace DockScenes
