/*
 * Shows a roster member as a clickable disc with a name, an optional note and a lead star. The
 * disc is painted, while the name and note are labels laid out below it and the star is a child
 * widget placed on it. setFace changes what is shown without altering the size fixed in the
 * constructor.
 */
#include "missions/view/RosterCircle.h"

#include "app/Palette.h"
#include "base/Text.h"
#include "missions/view/LeadStar.h"
#include "teamchat/TeamAvatar.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

int linesHigh(const QFont& font, int lines)
{
    return QFontMetrics(font).lineSpacing() * lines;
}

}  // namespace

RosterCircle::RosterCircle(const Face& face, int width, bool notes, int noteLines, QWidget* parent)
    : QAbstractButton(parent), m_notes(notes)
{
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(width);
    auto* v = new QVBoxLayout(this);
    // The top margin keeps the labels clear of the painted disc, which the layout knows nothing
    // about.
    v->setContentsMargins(0, disc + 4, 0, 0);
    v->setSpacing(2);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("name"));
    QFont nf = m_name->font();
    nf.setPixelSize(11);
    nf.setWeight(QFont::Medium);
    m_name->setFont(nf);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_name->setWordWrap(true);
    m_name->setMaximumHeight(linesHigh(nf, 2));
    // Lets clicks on the text fall through to the button beneath.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addWidget(m_name);
    m_note = new SecondaryLabel({}, nullptr, 0.85);
    m_note->setObjectName(QStringLiteral("note"));
    QFont cf = m_note->font();
    cf.setPixelSize(10);
    m_note->setFont(cf);
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_note->setWordWrap(true);
    m_note->setMaximumHeight(linesHigh(cf, noteLines));
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_note->setVisible(notes);
    v->addWidget(m_note);
    v->addStretch(1);
    // Every circle of a row is as high as the tallest could be, so the row never jumps.
    int high = disc + 4 + linesHigh(nf, 2);
    if (notes) high += v->spacing() + linesHigh(cf, noteLines);
    setFixedHeight(high);
    m_star = new LeadStar(this);
    // discRect reads width(), so the fixed width must be set before the star is placed.
    m_star->placeOn(discRect());
    setFace(face);
}

void RosterCircle::setFace(const Face& face)
{
    m_face = face;
    m_name->setText(face.name);
    m_note->setText(face.note);
    // The disc is drawn: the circle is heard by the name under it.
    setAccessibleName(face.name);
    m_star->setVisible(face.lead);
    update();
}

QRect RosterCircle::discRect() const
{
    return QRect((width() - disc) / 2, 0, disc, disc);
}

QSize RosterCircle::sizeHint() const
{
    return QSize(width(), height());
}

// A person is drawn as a team avatar; otherwise a symbol takes precedence over the initial on the
// gradient disc.
void RosterCircle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect d = discRect();
    const QString initial = Text::firstCharacter(m_face.name).toUpper();
    if (m_face.person) {
        TeamAvatarView::paint(&p, d, TeamAvatar::initial(initial, m_face.color), false, Palette::tone(palette()));
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::gradient(m_face.color, d));
    p.drawEllipse(d);
    if (!m_face.symbol.isEmpty()) {
        const int glyph = 20;
        // QRect::center rounds down for even sizes, so the 1 restores the middle: a 44 pixel disc
        // at 0 has centre 21, the glyph starts at 12 and ends 12 short of the edge.
        Symbols::icon(m_face.symbol, Qt::white, glyph)
            .paint(&p, QRect(d.center().x() - glyph / 2 + 1, d.center().y() - glyph / 2 + 1, glyph, glyph));
        return;
    }
    QFont f = font();
    f.setPixelSize(20);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(d, Qt::AlignCenter, initial);
}
