/*
 * Shows a running call as a card of tiles above a control panel and keeps it in step with the
 * call. AgentCall::changed and ScreenShare::changed both lead to sync(), which first lets
 * rebuild() renew the tiles if their inputs differ, then sets rings, texts and buttons from the
 * call's present state. A resize reaches rebuild() through place(), since the tile layout depends
 * on the card's width. The tile rectangles live in Grid, and Frames reads them there to draw
 * outlines on top. The buttons pass requests to the call; their look follows with the next change
 * signal.
 */
#include "calls/view/CallBar.h"

#include "app/Palette.h"
#include "base/Log.h"
#include "base/Time.h"
#include "calls/AgentCall.h"
#include "calls/CallBarModel.h"
#include "calls/CallCamera.h"
#include "ui/Symbols.h"
#include "calls/view/CameraPreview.h"
#include "calls/view/ScreenPreview.h"
#include "calls/view/SpeakerRing.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/ClosureMenuItem.h"
#include "voice/Kokoro.h"
#include "voice/Voice.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int tileRadius = 12;

QColor accent()
{
    return Palette::system(Palette::System::blue, Palette::Tone::dark);
}

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

QLabel* label(QWidget* parent, int pixels, QFont::Weight weight, const QColor& colour)
{
    auto* l = new QLabel(parent);
    QFont font = l->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

QColor phaseColour(AgentCall::Phase phase)
{
    switch (phase) {
    case AgentCall::Phase::idle: return white(0.55);
    case AgentCall::Phase::listening: return Palette::system(Palette::System::red, Palette::Tone::dark);
    case AgentCall::Phase::thinking: return Palette::system(Palette::System::purple, Palette::Tone::dark);
    case AgentCall::Phase::speaking: return accent();
    }
    return Qt::white;
}

}  // namespace

// The black region with the tiles' backgrounds, and the user's symbol while the camera is off.
class CallBar::Grid : public QWidget {
public:
    Grid(CallBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar) {}
    QList<QRect> rects;
    int user = -1;  // the user's tile

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRect& r : std::as_const(rects)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0.1f, 0.1f, 0.1f));
            painter.drawRoundedRect(QRectF(r), tileRadius, tileRadius);
        }
        // The index is -1 until the first rebuild(). With the camera on, a CameraPreview fills
        // this tile instead. Camera and mute are part of the key in rebuild(), so a change of
        // either repaints the grid.
        if (user >= 0 && user < rects.size() && !m_bar.m_call.camera()) {
            const QRectF r = rects[user];
            const QString symbol = m_bar.m_call.muted() ? QStringLiteral("mic.slash.fill") : QStringLiteral("person.fill");
            Symbols::paint(&painter, QRectF(r.center() - QPointF(17, 17), QSizeF(34, 34)), symbol, white(0.5));
        }
    }

private:
    CallBar& m_bar;
};

// Over the tiles: the hairlines, the speaker's accent outline and the user's
// listening ring, which redraws every frame only while the call listens.
class CallBar::Frames : public QWidget {
public:
    Frames(CallBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_ticks.setInterval(16);
        connect(&m_ticks, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    QList<bool> live;
    // A running timer may be started again here. The update after stopping wipes the ring's last
    // frame.
    void follow(bool listening)
    {
        if (listening) m_ticks.start();
        else m_ticks.stop();
        update();
    }
    bool ticking() const { return m_ticks.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QList<QRect>& rects = m_bar.m_grid->rects;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const QRectF r = QRectF(rects[i]);
            // sync() fills live for the participants only; value() gives false past its end, as
            // for the user's and the screen's tile.
            if (live.value(i)) {
                painter.setPen(QPen(accent(), 2));
                // A pen straddles its path: moved in by half its width of 2, the outline stays
                // within the tile, and the radius shrinks by the same 1.
                painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), tileRadius - 1, tileRadius - 1);
            }
            painter.setPen(QPen(white(0.08), 1));
            painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), tileRadius, tileRadius);
        }
        const int user = m_bar.m_grid->user;
        if (m_ticks.isActive() && user >= 0 && user < rects.size()) {
            const QRectF r = QRectF(rects[user]);
            const double level = std::clamp(double(m_bar.m_call.yourLevel()), 0.0, 1.0);
            QColor halo = accent();
            // The halo grows with the voice: at level 0.5 its opacity is 0.175 and its width 6,
            // half of it outside the tile. At 0 it is clear and the steady outline below remains.
            halo.setAlphaF(float(0.35 * level));
            painter.setPen(QPen(halo, 2 + 8 * level));
            painter.drawRoundedRect(r, tileRadius, tileRadius);
            painter.setPen(QPen(accent(), 2));
            painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), tileRadius - 1, tileRadius - 1);
        }
    }

private:
    CallBar& m_bar;
    QTimer m_ticks;
};

// Builds the lasting widgets once; sync() runs last because it writes to the labels and buttons
// made here. Frames is a child of the grid outside the layout, so it shares the grid's coordinates
// and gets its geometry from rebuild().
CallBar::CallBar(AgentCall& call, Voice& voice, QWidget* parent) : QWidget(parent), m_call(call), m_voice(voice)
{
    m_card = new QWidget(this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_grid = new Grid(*this, m_card);
    column->addWidget(m_grid);
    m_frames = new Frames(*this, m_grid);

    m_panel = new QWidget(m_card);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(16, 10, 16, 10);
    panel->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_elapsed = label(m_panel, 11, QFont::Normal, white(0.7));
    QFont digits = m_elapsed->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    m_elapsed->setFont(digits);
    m_dot = label(m_panel, 13, QFont::Normal, white(0.4));
    m_dot->setText(QStringLiteral("·"));
    m_phase = label(m_panel, 11, QFont::Normal, Qt::white);
    m_dot2 = label(m_panel, 13, QFont::Normal, white(0.4));
    m_dot2->setText(QStringLiteral("·"));
    m_speaker = label(m_panel, 11, QFont::DemiBold, Qt::white);
    for (QWidget* w : {static_cast<QWidget*>(m_elapsed), static_cast<QWidget*>(m_dot), static_cast<QWidget*>(m_phase),
                       static_cast<QWidget*>(m_dot2), static_cast<QWidget*>(m_speaker)})
        header->addWidget(w, 0, Qt::AlignVCenter);
    header->addStretch(1);
    panel->addLayout(header);
    m_line = label(m_panel, 13, QFont::Normal, Qt::white);
    m_line->setWordWrap(true);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_line->setMaximumHeight(2 * QFontMetrics(m_line->font()).lineSpacing());
    panel->addWidget(m_line);
    m_stack = label(m_panel, 11, QFont::Normal, white(0.5));
    // A label that does not wrap asks for the width of its text; this minimum lets it shrink
    // instead of holding the panel wide.
    m_stack->setMinimumWidth(1);
    panel->addWidget(m_stack);
    // Above the buttons, where the eye is after pressing one.
    m_problem = label(m_panel, 12, QFont::Medium, Palette::system(Palette::System::yellow, Palette::Tone::dark));
    m_problem->setWordWrap(true);
    m_problem->hide();
    panel->addWidget(m_problem);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto button = [this, buttons] {
        auto* b = new QToolButton(m_panel);
        b->setFixedSize(44, 36);
        b->setIconSize(QSize(17, 17));
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
        return b;
    };
    m_mic = button();
    m_cameraButton = button();
    m_screenButton = button();
    m_hangUp = button();
    buttons->addStretch(1);
    panel->addLayout(buttons);
    column->addWidget(m_panel);

    connect(m_mic, &QToolButton::clicked, this, [this] { m_call.toggleMute(); });
    connect(m_cameraButton, &QToolButton::clicked, this, [this] { m_call.toggleCamera(); });
    connect(m_screenButton, &QToolButton::clicked, this, [this] {
        // Built at each click so that it lists the windows of that moment; deleting on close keeps
        // old menus from piling up under the bar.
        QMenu* menu = shareMenu(m_call, ScreenShare::windows(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });
    connect(m_hangUp, &QToolButton::clicked, this, [this] { m_call.end(); });
    m_hangUp->setIcon(Symbols::icon(QStringLiteral("phone.down.fill"), Qt::white, 17));
    m_hangUp->setToolTip(QStringLiteral("End the call"));
    m_hangUp->setAccessibleName(QStringLiteral("End the call"));
    m_hangUp->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: #ff3b30; }"));

    // The call may report no change for a while, so the elapsed time has its own tick.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_elapsed->setText(CallBarModel::elapsed(m_call.started(), Time::now())); });
    m_clock.start();
    connect(&m_call, &AgentCall::changed, this, &CallBar::sync);
    connect(&ScreenShare::shared(), &ScreenShare::changed, this, &CallBar::sync);
    sync();
}

// The order of this list is the order of tiles, rings and tags. A single agent becomes a list of
// one, so rebuild() can loop either way.
QList<TeamContact> CallBar::participants(const AgentCall& call)
{
    if (call.group()) return call.group()->members;
    TeamContact self;
    self.id = QStringLiteral("self");
    self.name = call.name();
    self.avatar = call.avatar();
    return {self};
}

float CallBar::speechLevel()
{
    return float(Kokoro::shared().level());
}

// The actions hold the call by reference, so it must outlive the menu, which belongs to the parent
// unless deleted earlier.
QMenu* CallBar::shareMenu(AgentCall& call, const QList<ScreenShare::WindowInfo>& windows, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QColor ink = menu->palette().color(QPalette::WindowText);
    for (const CallBarModel::ShareEntry& entry : CallBarModel::shareEntries(windows, call.screen())) {
        using Kind = CallBarModel::ShareEntry::Kind;
        if (entry.kind == Kind::separator) {
            menu->addSeparator();
            continue;
        }
        std::function<void()> action;
        if (entry.kind == Kind::stop) action = [&call] { call.stopSharing(); };
        else action = [&call, target = entry.target] { call.shareScreen(target); };
        auto* item = new ClosureMenuItem(entry.title, QString(), std::move(action), menu);
        item->setIcon(Symbols::icon(entry.symbol, ink, 16));
        item->setIconVisibleInMenu(true);
        menu->addAction(item);
    }
    return menu;
}

// Leaves at least 16 pixels on either side and 10 above. A bar 1000 wide gets a card of 760
// starting at 120; one 500 wide gets 468 starting at 16.
QRect CallBar::cardRect() const
{
    const int w = std::min(maxWidth, width() - 32);
    return QRect((width() - w) / 2, 10, w, height() - 10);
}

// Works out the height before the bar has it, so the tile count, the card width and the 10 on top
// must match rebuild() and cardRect(). Three members, the user and a shared screen make 5 tiles.
// The panel is measured at the card's width because its wrapping labels grow taller as it narrows.
int CallBar::heightFor(int width) const
{
    const int n = int(participants(m_call).size()) + 1 + (m_call.screen() ? 1 : 0);
    const int w = std::min(maxWidth, width - 32);
    QLayout* panel = m_panel->layout();
    const int below = panel->hasHeightForWidth() ? panel->heightForWidth(w) : panel->sizeHint().height();
    return 10 + CallBarModel::grid(n).regionHeight + std::max(below, panel->sizeHint().height());
}

// Defined here because the header only declares Grid and cannot convert its pointer to a QWidget
// pointer.
QWidget* CallBar::grid() const
{
    return m_grid;
}

QList<QRect> CallBar::tileRects() const
{
    return m_grid->rects;
}

void CallBar::resizeEvent(QResizeEvent*)
{
    place();
}

void CallBar::place()
{
    // The card's width must be set first, because rebuild() reads it for the tiles.
    m_card->setGeometry(cardRect());
    rebuild();
}

void CallBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect());
    // A soft shadow under the card, 6 points down.
    for (int i = 8; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        // The layers go from wide and faint to narrow and strong: at i = 8 one reaches 8 pixels
        // past the card with an alpha of 2 out of 255, at i = 1 it reaches 1 pixel with about 17.
        // The factors (9 - i) / 4.5 average to 1, so the alphas add up to roughly 0.3 of full.
        painter.setBrush(QColor(0, 0, 0, int(0.3 * 255 / 8 * (9 - i) / 4.5)));
        const qreal grow = i * 2;
        painter.drawRoundedRect(card.translated(0, 6).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 16 + grow / 2,
                                16 + grow / 2);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    // The clip rounds the corners of both fills. The grid paints no backdrop between its tiles, so
    // the black has to come from here.
    painter.setClipPath(shape);
    painter.fillRect(card, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    painter.fillRect(QRectF(card.topLeft(), QSizeF(card.width(), m_grid->height())), Qt::black);
}

void CallBar::styleButton(QToolButton* button, const QString& symbol, bool on, const QString& tip)
{
    // The call changes with every word heard or said; a restyle re-polishes the button.
    const QString look = symbol + QLatin1Char(on ? '1' : '0') + tip;
    // The property is empty on a new button, so the first call does style it; later an equal look,
    // such as mic.fill1Mute, ends here.
    if (button->property("look").toString() == look) return;
    button->setProperty("look", look);
    const QColor ink = on ? Qt::white : Qt::black;
    button->setIcon(Symbols::icon(symbol, ink, 17));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setStyleSheet(on ? QStringLiteral("QToolButton { border: none; border-radius: 18px; background: rgba(255,255,255,36); }")
                             : QStringLiteral("QToolButton { border: none; border-radius: 18px; background: white; }"));
}

// Makes the tiles anew only when the key below differs, so a mere phase change keeps the widgets.
// sync() relies on it to leave m_rings and m_tags in the order of the participants.
void CallBar::rebuild()
{
    const QList<TeamContact> people = participants(m_call);
    const int m = int(people.size());
    const int n = m + 1 + (m_call.screen() ? 1 : 0);
    const CallBarModel::Grid g = CallBarModel::grid(n);
    const int width = m_card->width();
    // A new input of the tiles has to join this key, or its change would leave the old tiles
    // standing.
    QStringList key{QString::number(width), QString::number(m_call.camera()), QString::number(m_call.screen()),
                    QString::number(m_call.muted())};
    for (const TeamContact& p : people) key << p.id << p.name << p.avatar.text;
    // The separator keeps neighbours apart: without it an id ab with name c would equal an id a
    // with name bc.
    const QString shape = key.join(QLatin1Char('\x1f'));
    if (shape == m_shape) return;
    m_shape = shape;

    // The rings are also in m_contents and are deleted with it, so m_rings is just cleared;
    // deleting from both would free them twice.
    qDeleteAll(m_contents);
    m_contents.clear();
    qDeleteAll(m_tags);
    m_tags.clear();
    m_rings.clear();
    delete m_mutedBadge;
    m_mutedBadge = nullptr;

    m_grid->setFixedHeight(g.regionHeight);
    // Tiles come in a fixed order: participants from 0, the user at m, the screen at m + 1. With
    // two people and a shared screen, the user is 2 and the screen 3.
    m_grid->rects = CallBarModel::tiles(n, width);
    m_grid->user = m;
    m_frames->setGeometry(0, 0, width, g.regionHeight);

    auto tag = [this](const QString& text, const QRect& tile) {
        QLabel* l = label(m_grid, 11, QFont::Medium, Qt::white);
        l->setText(text);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,115); border-radius: 9px; padding: 3px 8px; }"));
        l->adjustSize();
        // bottom() of a QRect is its last row, hence the + 1. In a tile 100 high from 0, a tag 20
        // high lands at 99 + 1 - 8 - 20 = 72 and ends 8 above the edge.
        l->move(tile.left() + 8, tile.bottom() + 1 - 8 - l->height());
        m_tags << l;
        return l;
    };
    for (int i = 0; i < m; ++i) {
        const QRect tile = m_grid->rects.value(i);
        auto* avatar = new TeamAvatarView(people[i].avatar, g.avatar, false);
        avatar->setFixedSize(g.avatar, g.avatar);
        auto* ring = new SpeakerRing(avatar, m_grid);
        // For an even size center() is the pixel before the middle: in a tile 100 wide from 0 it
        // is 49, so the + 1 puts a ring 60 wide at 50 - 30 = 20, leaving 20 on both sides.
        ring->move(tile.center().x() + 1 - ring->width() / 2, tile.center().y() + 1 - ring->height() / 2);
        m_rings << ring;
        m_contents << ring;
        tag(people[i].name, tile);
    }
    const QRect own = m_grid->rects.value(m);
    if (m_call.camera()) {
        auto* preview = new CameraPreview(m_grid);
        preview->setGeometry(own);
        m_contents << preview;
    }
    QLabel* you = tag(QStringLiteral("You"), own);
    if (m_call.muted()) {
        m_mutedBadge = new QLabel(m_grid);
        m_mutedBadge->setPixmap(Symbols::icon(QStringLiteral("mic.slash.fill"), Qt::white, 11).pixmap(11, 11));
        m_mutedBadge->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,115); border-radius: 11px; padding: 5px; }"));
        m_mutedBadge->setFixedSize(22, 22);
        m_mutedBadge->move(you->geometry().right() + 1 + 4 - 4, you->geometry().center().y() + 1 - 11);
    }
    if (m_call.screen()) {
        const QRect tile = m_grid->rects.value(m + 1);
        auto* preview = new ScreenPreview(ScreenShare::shared(), m_grid);
        preview->setGeometry(tile);
        m_contents << preview;
        tag(QStringLiteral("Your screen"), tile);
    }
    // Children added to a widget already on screen stay hidden until shown. New ones also land
    // above older siblings, so the stack is set again: previews and rings, then tags, the muted
    // badge, and the frames on top.
    for (QWidget* w : std::as_const(m_contents)) w->show();
    for (QLabel* l : std::as_const(m_tags)) {
        l->show();
        l->raise();
    }
    if (m_mutedBadge) {
        m_mutedBadge->show();
        m_mutedBadge->raise();
    }
    m_frames->raise();
    m_grid->update();
}

// Runs for each change signal, so rebuild() and styleButton() skip what is unchanged. rebuild()
// has to go first, or the loop would light rings made for earlier participants.
void CallBar::sync()
{
    rebuild();
    using Phase = AgentCall::Phase;
    const Phase phase = m_call.phase();
    const QList<TeamContact> people = participants(m_call);
    const bool group = m_call.group().has_value();
    QList<bool> live;
    for (qsizetype i = 0; i < people.size() && i < m_rings.size(); ++i) {
        // Outside a group the sole participant is the active one. In a group the speaker is
        // matched by name, and while no speaker is set nobody matches.
        const bool mine = !group || m_call.speaker() == people[i].name;
        const bool speaks = mine && phase == Phase::speaking;
        const bool thinks = mine && phase == Phase::thinking;
        m_rings[i]->set(speaks, thinks, &CallBar::speechLevel);
        QFont f = m_tags[i]->font();
        // The weight changes the text's width, so the tag is resized. The loop ends before the
        // user's tag, so the muted badge beside that one stays in place.
        f.setWeight(speaks || thinks ? QFont::DemiBold : QFont::Medium);
        m_tags[i]->setFont(f);
        m_tags[i]->adjustSize();
        live << speaks;
    }
    m_frames->live = live;
    m_frames->follow(phase == Phase::listening);

    m_elapsed->setText(CallBarModel::elapsed(m_call.started(), Time::now()));
    m_phase->setText(CallBarModel::phaseWord(phase));
    QPalette palette = m_phase->palette();
    palette.setColor(QPalette::WindowText, phaseColour(phase));
    m_phase->setPalette(palette);
    const bool named = m_call.speaker() && (phase == Phase::speaking || phase == Phase::thinking);
    m_dot2->setVisible(named);
    m_speaker->setVisible(named);
    m_speaker->setText(m_call.speaker().value_or(QString()));
    m_line->setText(CallBarModel::line(phase, m_call.heard(), m_call.said()));
    m_stack->setText(CallBarModel::stackNow(m_call, m_voice.kokoroVoice()));
    const QString problem = m_call.problem().value_or(QString());
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());

    const bool muted = m_call.muted();
    styleButton(m_mic, muted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"), !muted,
                muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    const bool camera = m_call.camera();
    styleButton(m_cameraButton, camera ? QStringLiteral("video.fill") : QStringLiteral("video.slash.fill"), camera,
                camera ? QStringLiteral("Camera off") : QStringLiteral("Camera on"));
    // The flag is reversed here: the white look marks a running share, while on the other two it
    // marks a muted microphone or a camera that is off.
    styleButton(m_screenButton, QStringLiteral("rectangle.on.rectangle"), !m_call.screen(),
                CallBarModel::screenTip(m_call.screen(), ScreenShare::shared().target()));
    update();
}
