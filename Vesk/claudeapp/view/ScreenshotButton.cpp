/*
 * Shows the screenshot tile with a permission hint beneath it, and passes clicks on either to
 * DockActions. The Highlighter and Permissions hold the state; their change signals lead to
 * refresh(), which hands the current mode to the tile and rewords, shows or hides the hint. The
 * two buttons paint only what they were last given.
 */
#include "claudeapp/view/ScreenshotButton.h"

#include "app/AppName.h"
#include "app/Palette.h"
#include "app/Permissions.h"
#include "claudeapp/DockActions.h"
#include "claudeapp/DockTiles.h"
#include "claudeapp/Highlighter.h"
#include "ui/IconTile.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The 176 × 48 tile: the camera, "Screenshot" and the capture mode.
class ShotTile : public QAbstractButton {
public:
    explicit ShotTile(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(ScreenshotButton::width, 48);
        setCursor(Qt::PointingHandCursor);
        setToolTip(DockTiles::screenshotTip);
        setAccessibleName(QStringLiteral("Screenshot"));
    }
    // Builds the mode's symbol here, once per change, so that painting only draws it.
    void setMode(const DockTiles::ModeFace& mode)
    {
        m_mode = mode;
        m_symbol = Symbol(mode.symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::fill();
        if (isDown()) fill = fill.darker(110);
        Panel::paint(p, QRectF(rect()), 12, fill);
        IconTile::paintTile(&p, QRectF(12, 9, 30, 30), m_camera, Palette::system(Palette::System::blue));
        QFont title = font();
        title.setWeight(QFont::Medium);
        QFont caption = font();
        // Scales the size in points; pointSizeF() is -1 for a font sized in pixels, so the
        // widget's font has to be set in points.
        caption.setPointSizeF(font().pointSizeF() * 0.85);
        const QFontMetricsF tm(title);
        const QFontMetricsF cm(caption);
        // Left margin, camera tile and gap: the text starts at 52, and with 12 kept free on the
        // right a 176 wide tile leaves it 112.
        const double x = 12 + 30 + 10;
        // Centres the two lines and the 1 pixel between them as one block: with line heights of 16
        // and 13, top is (48 - 16 - 1 - 13) / 2 = 9.
        const double top = (height() - tm.height() - 1 - cm.height()) / 2;
        p.setFont(title);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(x, top, width() - x - 12, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Screenshot"));
        const QColor secondary = Palette::secondary();
        const double y = top + tm.height() + 1;
        // The symbol is a square 2 less than the caption's height, set 1 down to sit centred on
        // its line.
        m_symbol.paint(&p, QRectF(x, y + 1, cm.height() - 2, cm.height() - 2), secondary);
        p.setFont(caption);
        p.setPen(secondary);
        // Leaves 4 pixels after the symbol: at a caption height of 13 it spans 52 to 63 and the
        // text starts at 67. A mode name too long for the rest is elided.
        const double tx = x + cm.height() + 2;
        p.drawText(QRectF(tx, y, width() - tx - 12, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   cm.elidedText(m_mode.text, Qt::ElideRight, width() - tx - 12));
    }

private:
    Symbol m_camera{QStringLiteral("camera.fill")};
    Symbol m_symbol;
    DockTiles::ModeFace m_mode;
};

// The permission hint: secondary text of at most two lines, the whole of it a button.
class HintButton : public QAbstractButton {
public:
    explicit HintButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.75);
        setFont(small);
        // The width is fixed before any text is set, since setHint() wraps the text to it.
        setFixedWidth(ScreenshotButton::width);
    }
    void setHint(const QString& text)
    {
        setText(text);
        setAccessibleName(text);
        const QFontMetrics m(font());
        // The 1000 is just ample height, so the wrapped text is measured in full before it is
        // capped.
        const QRect r = m.boundingRect(QRect(0, 0, width(), 1000), Qt::TextWordWrap | Qt::AlignLeft, text);
        // At a line spacing of 12, one line gives 12 + 2 = 14, and three lines are capped to 24 +
        // 2 = 26; text past the second line is cut off.
        setFixedHeight(std::min(r.height(), 2 * m.lineSpacing()) + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor colour = Palette::secondary();
        if (isDown()) colour.setAlphaF(0.6f);
        p.setPen(colour);
        p.drawText(QRectF(rect()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    }
};

}  // namespace

ScreenshotButton::ScreenshotButton(Highlighter& highlighter, Permissions& permissions, QWidget* parent)
    : QWidget(parent), m_highlighter(highlighter), m_permissions(permissions), m_tile(new ShotTile(this)),
      m_hint(new HintButton(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(m_tile, 0, Qt::AlignLeft);
    column->addWidget(m_hint, 0, Qt::AlignLeft);
    // The click handlers use the stored references, so the Highlighter and Permissions must
    // outlive this widget.
    connect(m_tile, &QAbstractButton::clicked, this, [this] { DockActions::screenshotClicked(m_highlighter, m_permissions); });
    connect(m_hint, &QAbstractButton::clicked, this, [this] { DockActions::hintClicked(m_permissions); });
    connect(&highlighter, &Highlighter::changed, this, &ScreenshotButton::refresh);
    connect(&permissions, &Permissions::accessibilityChanged, this, &ScreenshotButton::refresh);
    connect(&permissions, &Permissions::screenChanged, this, &ScreenshotButton::refresh);
    connect(&permissions, &Permissions::sentToSettingsChanged, this, &ScreenshotButton::refresh);
    // The signals report only later changes, so the first mode and hint are filled in here.
    refresh();
}

// Worked out afresh from the permissions at each call; an empty optional means there is nothing to
// show.
std::optional<QString> ScreenshotButton::hint() const
{
    return DockTiles::screenshotHint(m_permissions.screen(), m_permissions.accessibility(), m_permissions.sentToSettings(),
                                     m_highlighter.keysLabel());
}

QString ScreenshotButton::modeText() const { return DockTiles::screenshotMode(m_highlighter.mode()).text; }

void ScreenshotButton::refresh()
{
    // The casts here and below hold because the constructor makes exactly these two classes, which
    // are local to this file.
    static_cast<ShotTile*>(m_tile)->setMode(DockTiles::screenshotMode(m_highlighter.mode()));
    const auto text = hint();
    if (text) {
        static_cast<HintButton*>(m_hint)->setHint(*text);
        m_hint->setToolTip(DockTiles::hintTip(m_permissions.sentToSettings(), AppName::shown()));
    }
    // Without a hint the old text stays in the button but is hidden; the column then gives it
    // neither height nor spacing, and the tile stands alone.
    m_hint->setVisible(text.has_value());
    // Tells the enclosing layout that the size hint may have changed as the hint came, went or
    // wrapped differently.
    updateGeometry();
}
