/*
 * Draws the guide's bubble from the state, either as a small pill or as a full panel with header,
 * steps and buttons. Nothing in it is updated piece by piece: a change to the state queues one
 * rebuild, which throws the old content away and makes new widgets. The exceptions are the seconds
 * counter, which ticks on its own, and the text field, whose typing goes into the state with
 * signals blocked. Clicks go out through Guide or back into the state, and the result comes round
 * as another rebuild. Whatever must survive a rebuild therefore has to live in the state, not in a
 * widget.
 */
#include "guide/view/GuideBubble.h"

#include "app/AppName.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "guide/Guide.h"
#include "guide/view/GuideFields.h"
#include "ui/LinkButton.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"
#include "ui/ThinkingDots.h"

#include <QAbstractButton>
#include <QTextCursor>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Phase = GuideState::Phase;

QColor red(Palette::Tone tone)
{
    return Palette::system(Palette::System::red, tone);
}

// The look of whatever draws: the dark pictures set a dark palette on the bubble alone.
Palette::Tone toneOf(const QWidget* w)
{
    return Palette::tone(w->palette());
}

// Weight and strike-out are replaced, not kept, so a caller that wants a medium font to stay
// medium must say so again. A font sized in pixels reports -1 points and keeps its size.
QFont sized(QFont f, double scale, QFont::Weight weight = QFont::Normal, bool strike = false)
{
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * scale);
    f.setWeight(weight);
    f.setStrikeOut(strike);
    return f;
}

QLabel* text(const QString& words, double scale, const QColor& colour, QFont::Weight weight = QFont::Normal, bool wrap = true)
{
    auto* label = new QLabel(words);
    label->setFont(sized(label->font(), scale, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    // Inside a step's row, a button, a label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    label->setWordWrap(wrap);
    // The goal and the steps' words may hold angle brackets; as plain text they are shown as
    // written and not read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A symbol of the theme in one colour.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& name, QColor colour, int size) : m_symbol(name), m_colour(colour)
    {
        setFixedSize(size, size);
        // Lets clicks through to whatever lies below, such as the button that holds the symbol.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_symbol.paint(&p, rect(), m_colour);
    }

private:
    Symbol m_symbol;
    QColor m_colour;
};

// A flat button whose whole rectangle clicks: a step's row, the pill.
class Flat : public QAbstractButton {
public:
    explicit Flat(QWidget* content, bool capsule = false) : m_capsule(capsule)
    {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        // Applies to the content and its children, so a press on a label or badge reaches this
        // button.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    // Wrapped words make a row's height depend on its width. Passing on the layout's answer gives
    // a long instruction the height its lines need.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the pill paints a background; step rows and header buttons stay clear over the
        // panel.
        if (!m_capsule) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto tone = toneOf(this);
        // A radius of half the height makes the ends half circles: 30 high gives 15.
        Panel::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, Palette::fill(tone), QPen(Palette::edge(tone), 1));
    }

private:
    bool m_capsule;
};

// The step's number in a round badge: red, grey once done.
class Badge : public QWidget {
public:
    Badge(int number, bool done) : m_number(number), m_done(done) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_done ? Palette::secondary(toneOf(this)) : red(toneOf(this)));
        p.drawEllipse(rect());
        p.setPen(Qt::white);
        p.setFont(sized(font(), 0.95, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done;
};

QPushButton* button(const QString& title, std::function<void()> action)
{
    auto* b = new QPushButton(title);
    // The action is copied into the connection, so it lives as long as the button does and the
    // caller need not keep it.
    QObject::connect(b, &QPushButton::clicked, b, [action] { action(); });
    return b;
}

QAbstractButton* headerButton(const QString& symbol, const QString& help, Palette::Tone tone, std::function<void()> action)
{
    auto* b = new Flat(new SymbolView(symbol, Palette::secondary(tone), 14));
    b->setToolTip(help);
    b->setAccessibleName(help);  // its face is a symbol
    // The symbol's name doubles as the object name, so the button can be looked up as "minus" or
    // "xmark".
    b->setObjectName(symbol);
    QObject::connect(b, &QAbstractButton::clicked, b, [action] { action(); });
    return b;
}

void lookAgain()
{
    const GuideState& s = Guide::state();
    // Acts only while steps are showing, so a second click during a look does nothing. Callers in
    // another phase must switch to showing first, as "Try again" does.
    if (s.phase() != Phase::showing) return;
    // The first argument is true only while the state holds no run ID.
    Guide::look(!s.runID.has_value(), std::nullopt, false);
}

}  // namespace

GuideBubble::GuideBubble(GuideState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Ties the bubble's size to its content, so it grows and shrinks with each rebuild and can't
    // be resized otherwise.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(state, &GuideState::changed, this, [this] {
        // Several setters called in a row, say phase, status line and steps, lead to one rebuild.
        // Waiting for the event loop also lets the setter or click that caused the change finish
        // before its widgets are replaced.
        if (m_queued) return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            // A direct call to rebuild() in the meantime clears the flag, and the waiting timer
            // then has nothing left to do.
            if (m_queued) rebuild();
        });
    });
    rebuild();
}

QString GuideBubble::pillText(const GuideState& s)
{
    const QString head = QStringLiteral("Guide");
    const QString dot = QStringLiteral(" \u00B7 ");
    switch (s.phase()) {
    case Phase::looking: return head + dot + s.say();
    case Phase::showing: {
        int left = 0;
        // Counts the steps not yet done: three steps with one done give "2 left".
        for (const GuideStep& step : s.steps()) left += !step.done;
        return head + dot + QString::number(left) + QStringLiteral(" left");
    }
    case Phase::done: return head + dot + QStringLiteral("done");
    case Phase::asking:
    // These two phases show the bare word "Guide".
    case Phase::failed: break;
    }
    return head;
}

bool GuideBubble::canSend(const QString& more)
{
    // Only spaces and tabs count as blank. An empty text gives false, while a line break counts as
    // content.
    for (const QChar c : more)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) return true;
    return false;
}

QString GuideBubble::noRing()
{
    return QStringLiteral("No ring: ") + AppName::shown() + QStringLiteral(" couldn't find this on screen. Click here when done.");
}

QString GuideBubble::note(bool last)
{
    return last ? QStringLiteral("Each one is crossed off as you do it.")
                : QStringLiteral("Each one is crossed off as you do it; when they all are, it looks again.");
}

void GuideBubble::rebuild()
{
    // Cleared before the new content is made, so a change that arrives during the build queues
    // another rebuild instead of being lost.
    m_queued = false;
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        // Out of the tree at once: a button of it may be running its click.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // The field belonged to the old content. Left as it was, the pointer would dangle once that is
    // deleted; addMore sets it again if it builds a new field.
    m_moreField = nullptr;
    m_content = m_state && m_state->minimized() ? pill() : panel();
    m_layout->addWidget(m_content);
    update();
    // Sent after the new content is in the layout, so a listener that places the bubble works from
    // the new content.
    Q_EMIT resized();
}

void GuideBubble::paintEvent(QPaintEvent*)
{
    // The pill paints its own capsule, so a panel behind it would show as a second shape.
    if (!m_state || m_state->minimized()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto tone = toneOf(this);
    Panel::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, Palette::fill(tone), QPen(Palette::edge(tone), 1));
}

QWidget* GuideBubble::pill()
{
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("hand.point.up.left"), red(toneOf(this)), 16));
    if (m_state->phase() == Phase::looking) row->addWidget(new ThinkingDots);
    row->addWidget(text(pillText(*m_state), 0.95, palette().color(QPalette::WindowText), QFont::Medium, false));
    auto* pill = new Flat(label, true);
    pill->setObjectName(QStringLiteral("pill"));
    pill->setToolTip(QStringLiteral("Show the steps"));
    connect(pill, &QAbstractButton::clicked, this, [this] {
        // Clearing the flag makes the state signal a change, and the rebuild that follows swaps
        // the pill for the panel.
        if (m_state) m_state->setMinimized(false);
        Guide::showBubble();
    });
    return pill;
}

QWidget* GuideBubble::header()
{
    auto* h = new QWidget;
    auto* row = new QHBoxLayout(h);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("hand.point.up.left"), red(toneOf(this)), 16));
    QLabel* goal = text(m_state->goal(), 0.85, Palette::secondary(toneOf(this)), QFont::DemiBold, false);
    // Line breaks and runs of blanks become single spaces, so the goal fits on one line before it
    // is cut with an ellipsis. The 100 kept back covers the side margins (28), the hand (16), the
    // two buttons (28) and the gaps between them.
    goal->setText(goal->fontMetrics().elidedText(m_state->goal().simplified(), Qt::ElideRight, panelWidth - 100));
    row->addWidget(goal);
    row->addStretch(1);
    row->addWidget(headerButton(QStringLiteral("minus"), QStringLiteral("Make it small"), toneOf(this), [this] {
        if (m_state) m_state->setMinimized(true);
        Guide::showBubble();
    }));
    row->addWidget(headerButton(QStringLiteral("xmark"), {}, toneOf(this), [] { Guide::close(); }));
    return h;
}

QWidget* GuideBubble::stepRows()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    for (const GuideStep& step : m_state->steps()) {
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new Badge(step.id, step.done), 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(1);
        QLabel* say = text(step.say, 1.0, step.done ? Palette::secondary(toneOf(this)) : red(toneOf(this)), QFont::Medium);
        // sized() resets the weight, so Medium is given again along with the strike-out.
        if (step.done) say->setFont(sized(say->font(), 1.0, QFont::Medium, true));
        words->addWidget(say);
        // Without a target there is no ring to act on, so the row itself tells the user to click
        // it. The hint goes away once the step is done.
        if (!step.target && !step.done) words->addWidget(text(noRing(), 0.85, Palette::secondary(toneOf(this))));
        row->addLayout(words, 1);
        auto* b = new Flat(label);
        b->setObjectName(QStringLiteral("step %1").arg(step.id));
        // Copied because `step` refers to an element of a list that is gone after the loop. The id
        // also stays right if the state's list is replaced before the click.
        const int id = step.id;
        connect(b, &QAbstractButton::clicked, this, [id] { Guide::cross(id); });
        column->addWidget(b);
    }
    return list;
}

void GuideBubble::addPhase(QVBoxLayout* column)
{
    const GuideState& s = *m_state;
    // Takes the buttons in order and pushes them to the left with a stretch at the end.
    const auto buttons = [column](QList<QPushButton*> list) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        for (QPushButton* b : list) row->addWidget(b);
        row->addStretch(1);
        column->addLayout(row);
    };
    // Captures by reference, which is fine only because it is called before addPhase returns.
    const auto said = [&](const QString& symbol, const QColor& colour) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new SymbolView(symbol, colour, 18), 0, Qt::AlignTop);
        row->addWidget(text(s.say(), 1.0, palette().color(QPalette::WindowText)), 1);
        column->addLayout(row);
    };
    switch (s.phase()) {
    // Before the first question there is no status to show, so the panel has only its header.
    case Phase::asking: return;
    case Phase::looking: {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ThinkingDots);
        QLabel* line = text({}, 1.0, Palette::secondary(toneOf(this)));
        // Holds its own guarded pointer to the state, so a tick after the state is gone does
        // nothing.
        const auto tick = [line, state = m_state] {
            if (!state) return;
            // Whole seconds, cut down: 2900 ms shows as 2s. A start time that is invalid or lies
            // in the future, as after the clock is set back, shows as 0s.
            const qint64 secs = std::max<qint64>(0, state->since().isValid() ? state->since().msecsTo(Time::now()) / 1000 : 0);
            line->setText(QString::number(secs) + QStringLiteral("s \u00B7 ") + state->say());
        };
        // Fills the line at once; the timer's first tick comes a second later.
        tick();
        // The label owns the timer, so the ticking ends when a rebuild deletes the label.
        auto* timer = new QTimer(line);
        connect(timer, &QTimer::timeout, line, tick);
        timer->start(1000);
        row->addWidget(line, 1);
        column->addLayout(row);
        return;
    }
    case Phase::showing: {
        column->addWidget(stepRows());
        if (!s.after().isEmpty()) column->addWidget(text(QStringLiteral("Then: ") + s.after(), 0.85, Palette::secondary(toneOf(this))));
        column->addWidget(text(note(s.last), 0.8, Palette::gray(140, 130, toneOf(this))));
        QPushButton* again = button(QStringLiteral("Look again"), &lookAgain);
        again->setDefault(true);
        buttons({again, button(QStringLiteral("Done"), [] { Guide::close(); })});
        return;
    }
    case Phase::done:
        said(QStringLiteral("checkmark.circle.fill"), Palette::system(Palette::System::green, toneOf(this)));
        buttons({button(QStringLiteral("Close"), [] { Guide::close(); })});
        return;
    case Phase::failed:
        said(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0));
        buttons({button(QStringLiteral("Try again"),
                        [] {
                            // lookAgain() returns early in the failed phase, so the phase has to
                            // change first.
                            Guide::state().setPhase(Phase::showing);
                            lookAgain();
                        }),
                 button(QStringLiteral("Close"), [] { Guide::close(); })});
        return;
    }
}

void GuideBubble::addMore(QVBoxLayout* column)
{
    const Phase phase = m_state->phase();
    // While the guide is asking or looking there is no answer to comment on, so neither the link
    // nor the field is offered.
    if (phase != Phase::showing && phase != Phase::done && phase != Phase::failed) return;
    if (!m_state->moreOpen()) {
        auto* link = new LinkButton(QStringLiteral("Tell it more…"), LinkButton::Ink::link);
        link->setSymbol(QStringLiteral("text.bubble"));
        connect(link, &QAbstractButton::clicked, this, [this] {
            if (m_state) m_state->setMoreOpen(true);
            Guide::showBubble();
            // The field exists only once a rebuild has made it, hence the check. If the rebuild
            // comes later, addMore gives it the focus at the end.
            if (m_moreField) m_moreField->setFocus();
        });
        column->addWidget(link, 0, Qt::AlignLeft);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* field = new GuideField(1, 4, QStringLiteral("Not quite? Say what you meant…"));
    field->setObjectName(QStringLiteral("more"));
    field->setPlainText(m_state->more());
    // Each rebuild makes a new field with the cursor at the start; moving it to the end lets the
    // user carry on typing after the stored words.
    field->moveCursor(QTextCursor::End);
    QPushButton* send = button(QStringLiteral("Send"), [] { Guide::tell(); });
    // Set by hand here because textChanged is connected only afterwards and the filling above went
    // unnoticed.
    send->setEnabled(canSend(m_state->more()));
    connect(field, &QPlainTextEdit::textChanged, this, [this, field, send] {
        send->setEnabled(canSend(field->toPlainText()));
        if (!m_state) return;
        const QSignalBlocker quiet(m_state.data());  // typing does not rebuild the bubble
        // Kept in the state so that the next rebuild, for example when a step is crossed off, can
        // fill the new field with the same words.
        m_state->setMore(field->toPlainText());
    });
    field->onReturn = [] { Guide::tell(); };
    field->onEscape = [this] {
        // Closes the field but leaves its words in the state, so opening it again can bring them
        // back.
        if (m_state) m_state->setMoreOpen(false);
        Guide::showBubble();
    };
    row->addWidget(field, 1, Qt::AlignBottom);
    row->addWidget(send, 0, Qt::AlignBottom);
    column->addLayout(row);
    m_moreField = field;
    field->setFocus();
}

QWidget* GuideBubble::panel()
{
    auto* p = new QWidget;
    // The width is fixed and the height follows from the rows, so wrapped text makes the bubble
    // taller, not wider.
    p->setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(p);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(header());
    addPhase(column);
    addMore(column);
    return p;
}
