/*
 * Shows the tickets of one repository as a coloured bar, a name and a row per ticket, all read
 * from a shared WorkflowMock. WorkflowSection::sync() fetches the tickets, lets the keyed rows
 * match widgets to ticket ids, and then fills each row through setTicket(). Clicks and typing in a
 * row only change the flow; the row shows the result when setTicket() runs again. Each section and
 * row holds the flow through a guarded pointer and does nothing once it is gone.
 */
#include "board/view/WorkflowSection.h"

#include "app/Palette.h"
#include "board/WorkflowContent.h"
#include "board/WorkflowMock.h"
#include "board/view/BoardLook.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int markSize = 20;

QLabel* caption(QWidget* parent)
{
    auto* l = new SecondaryLabel(QString(), parent, BoardLook::caption);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* link(const QString& text, QWidget* parent, qreal scale)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    BoardLook::style(b, scale);
    // Taken from the palette of this moment. setTicket() sets the colour again, which is how the
    // link follows a later change of palette.
    BoardLook::setTextColor(b, BoardLook::accent(parent->palette()));
    return b;
}

}  // namespace

// A title that a finished ticket strikes through with a line in the secondary colour.
class StruckLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool struck() const { return m_struck; }
    void setStruck(bool on)
    {
        if (on == m_struck) return;
        m_struck = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!m_struck) return;
        QPainter p(this);
        const QRect text = contentsRect();
        // The line is as long as the text but stays inside the label: a text 80 wide gets a line
        // of 80 in a label of 200, and of 60 in a label of 60.
        const int width = qMin(text.width(), fontMetrics().horizontalAdvance(this->text()));
        // The middle of the label, half a pixel lower than its exact centre: a height of 16 with
        // top 0 gives 8.5, and a height of 17 gives 9.
        const qreal y = text.top() + (text.height() + 1) / 2.0;
        p.setPen(QPen(BoardLook::secondary(palette()), 1));
        p.drawLine(QPointF(text.left(), y), QPointF(text.left() + width, y));
    }

private:
    bool m_struck = false;
};

Spinner::Spinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(markSize, markSize);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 4 on each side, the 20 by 20 widget leaves a ring 12 across, with room for the pen,
    // which is 2 wide and reaches past the ring's edge.
    const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    QColor faint = BoardLook::secondary(palette());
    faint.setAlphaF(0.3);
    p.setPen(QPen(faint, 2));
    p.drawEllipse(ring);
    p.setPen(QPen(BoardLook::secondary(palette()), 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, counterclockwise. The negated start makes the
    // arc turn clockwise: at an angle of 30 it starts at -480 and spans 1600, which is 100
    // degrees.
    p.drawArc(ring, -m_angle * 16, 100 * 16);
}

// The timer runs only while the ring is shown, so hidden rows cost no wake-ups. An id of 0 means
// that no timer is running, and the check keeps a second show event from starting another.
void Spinner::showEvent(QShowEvent*)
{
    if (!m_timer) m_timer = startTimer(80);
}

void Spinner::hideEvent(QHideEvent*)
{
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent*)
{
    // Twelve steps of 30 degrees make a turn, about 960 ms at 80 ms a step. The remainder brings
    // 330 + 30 back to 0.
    m_angle = (m_angle + 30) % 360;
    update();
}

WorkflowSection::WorkflowSection(WorkflowMock& flow, const QString& repo, QWidget* parent)
    : QWidget(parent), m_flow(&flow), m_repo(repo)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 0);  // the bar, 4 wide, then 10 apart
    m_stack = new QVBoxLayout;
    m_stack->setSpacing(8);
    m_name = new QLabel(repo, this);
    BoardLook::style(m_name, BoardLook::headline, QFont::DemiBold);
    m_stack->addWidget(m_name);
    // The member starts out over a null layout, so it has to be replaced by one over m_stack
    // before sync() uses it.
    m_rows = KeyedRows<WorkflowRow, qint64>(m_stack, 1);
    row->addLayout(m_stack, 1);
    sync();
}

QList<WorkflowRow*> WorkflowSection::rows() const { return m_order; }

void WorkflowSection::sync()
{
    if (!m_flow) return;
    const auto colours = WorkflowMock::repoColors();
    // A repository without an assigned colour is shown in gray. paintEvent() makes the same choice
    // for the bar, so the two must stay alike for name and bar to match.
    const QColor colour = colours.contains(m_repo) ? Palette::system(colours.value(m_repo), Palette::tone(palette()))
                                                   : QColor(Qt::gray);
    BoardLook::setTextColor(m_name, colour);
    const QList<MockTicket> tickets = m_flow->tickets(m_repo);
    QList<qint64> order;
    for (const MockTicket& t : tickets) order << t.id;
    // The factory ignores the id it is given: a new row has the id 0 until the loop below hands it
    // its ticket. That loop relies on order holding the id of each ticket, as it uses the row
    // found without a check.
    m_order = m_rows.sync(order, [this](qint64) { return new WorkflowRow(*m_flow, this); });
    for (const MockTicket& t : tickets) m_rows.row(t.id)->setTicket(t);
    update();
}

void WorkflowSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto colours = WorkflowMock::repoColors();
    // Worked out again at each paint, so the bar follows a change of palette even before the next
    // sync().
    const QColor colour = colours.contains(m_repo) ? Palette::system(colours.value(m_repo), Palette::tone(palette()))
                                                   : QColor(Qt::gray);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, 4, height()), 2, 2);
    p.fillPath(bar, colour);
}

WorkflowRow::WorkflowRow(WorkflowMock& flow, QWidget* parent) : QWidget(parent), m_flow(&flow)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);

    // The spinner, the symbol and the pick button share this box, and setTicket() shows at most
    // one of them. The fixed size of 24 keeps the texts beside it in place when the mark changes.
    auto* mark = new QWidget(this);
    mark->setFixedSize(markSize + 4, markSize + 4);
    auto* markLayout = new QHBoxLayout(mark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(mark);
    m_symbol = new QLabel(mark);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_pick = new QToolButton(mark);
    m_pick->setAutoRaise(true);
    m_pick->setIconSize({markSize, markSize});
    m_pick->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    markLayout->addWidget(m_spinner);
    markLayout->addWidget(m_symbol);
    markLayout->addWidget(m_pick);
    connect(m_pick, &QToolButton::clicked, this, [this] {
        if (m_flow) m_flow->togglePicked(m_id);
    });
    top->addWidget(mark, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    m_rank = caption(this);
    m_rank->setWordWrap(false);
    m_title = new StruckLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    head->addWidget(m_rank);
    head->addWidget(m_title);
    head->addStretch(1);
    texts->addLayout(head);
    m_about = caption(this);
    m_reason = new QLabel(this);
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    BoardLook::style(m_reason, BoardLook::caption);
    m_answer = caption(this);
    m_answer->setContentsMargins(0, 2, 0, 0);
    texts->addWidget(m_about);
    texts->addWidget(m_reason);
    texts->addWidget(m_answer);
    top->addLayout(texts, 1);

    m_estimate = caption(this);
    m_estimate->setWordWrap(false);
    top->addWidget(m_estimate, 0, Qt::AlignTop);
    m_askLink = link(QStringLiteral("Ask…"), this, BoardLook::caption);
    // The flow holds one asked ticket and one question for all rows. Opening the box here closes
    // it on another row at the next refresh, and emptying the question keeps text typed for that
    // other ticket from turning up here.
    connect(m_askLink, &QPushButton::clicked, this, [this] {
        if (!m_flow) return;
        m_flow->setAsking(m_id);
        m_flow->setQuestion(QString());
    });
    top->addWidget(m_askLink, 0, Qt::AlignTop);
    stack->addLayout(top);

    m_box = new QWidget(this);
    auto* box = new QHBoxLayout(m_box);
    box->setContentsMargins(30, 0, 0, 0);
    m_field = new QLineEdit(m_box);
    m_field->setPlaceholderText(QStringLiteral("Ask the main session about this"));
    m_askButton = new QPushButton(QStringLiteral("Ask"), m_box);
    m_askButton->setAutoDefault(false);
    box->addWidget(m_field, 1);
    box->addWidget(m_askButton);
    // Only the user's editing reaches the flow; the setText() in setTicket() does not come back
    // through here.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_flow) m_flow->setQuestion(text);
    });
    // Return here asks (also with nothing typed) and goes no further: it is not the step's button.
    m_field->installEventFilter(this);
    connect(m_askButton, &QPushButton::clicked, this, &WorkflowRow::submit);
    stack->addWidget(m_box);
}

bool WorkflowRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reached from the "Ask" button, which is disabled while the question is empty, and from the
// Return key, which is not held back by that. The question can therefore be empty here.
void WorkflowRow::submit()
{
    if (!m_flow) return;
    // The typed text stays in the model; only "Ask…" empties it.
    m_flow->ask(m_id, m_flow->question());
    // An empty value matches no ticket id, so the next setTicket() hides the box.
    m_flow->setAsking(std::nullopt);
}

// Writes every part of the row anew, including the empty ones, because the same widget is used
// again for later states of its ticket and must not keep an old rank, reason or answer.
void WorkflowRow::setTicket(const MockTicket& t)
{
    if (!m_flow) return;
    // The handlers connected in the constructor read m_id at the time of the click, so it has to
    // be the id of the ticket shown.
    m_id = t.id;
    const int step = m_flow->step();
    const WorkflowContent::Mark mark = WorkflowContent::mark(t);
    m_spinner->setVisible(mark == WorkflowContent::Mark::spinner);
    m_symbol->setVisible(mark == WorkflowContent::Mark::check || mark == WorkflowContent::Mark::clock);
    m_pick->setVisible(mark == WorkflowContent::Mark::pick);
    const Palette::Tone look = Palette::tone(palette());
    if (mark == WorkflowContent::Mark::check)
        m_symbol->setPixmap(Symbols::icon(QStringLiteral("checkmark.circle.fill"), Palette::system(Palette::System::green, look), markSize).pixmap(markSize));
    else if (mark == WorkflowContent::Mark::clock)
        m_symbol->setPixmap(Symbols::icon(QStringLiteral("clock"), BoardLook::secondary(palette()), markSize).pixmap(markSize));
    // Each mark other than the check writes "clock", the spinner and the pick button included.
    // markKind() therefore has to rule out those two before it reads the property.
    m_symbol->setProperty("mark", mark == WorkflowContent::Mark::check ? "check" : "clock");
    if (mark == WorkflowContent::Mark::pick) {
        const QColor colour = t.picked ? BoardLook::accent(palette()) : BoardLook::secondary(palette());
        m_pick->setIcon(Symbols::icon(WorkflowContent::pickSymbol(t), colour, markSize));
        m_pick->setProperty("symbol", WorkflowContent::pickSymbol(t));
        // In the other steps the button still shows whether the ticket is picked, but cannot be
        // clicked.
        m_pick->setEnabled(step == 2);
        m_pick->setToolTip(WorkflowContent::pickHelp(step));
    }
    m_rank->setVisible(WorkflowContent::showsRank(t));
    m_rank->setText(t.rank ? QString::number(*t.rank) : QString());
    m_title->setText(t.title);
    m_title->setStruck(t.state == QLatin1String("done"));
    m_about->setText(t.about);
    // Set on each refresh and not just once, so that a changed palette is taken up.
    BoardLook::setTextColor(m_reason, BoardLook::accent(palette()));
    BoardLook::setTextColor(m_askLink, BoardLook::accent(palette()));
    m_reason->setVisible(t.reason.has_value());
    m_reason->setText(t.reason ? QStringLiteral("“") + *t.reason + QStringLiteral("”") : QString());
    m_answer->setVisible(t.answer.has_value());
    m_answer->setText(t.answer.value_or(QString()));
    m_estimate->setText(t.estimate);
    m_askLink->setVisible(step == 2);
    // With no ticket being asked about, the comparison is false for each id and the box stays
    // hidden.
    const bool asking = m_flow->asking() == t.id;
    m_box->setVisible(asking);
    // Only the row being asked about takes the shared question, and only when it differs, since
    // setText() would move the cursor to the end while the user types.
    if (asking && m_field->text() != m_flow->question()) m_field->setText(m_flow->question());
    m_askButton->setEnabled(!m_flow->question().isEmpty());
}

QStringList WorkflowRow::texts() const
{
    QStringList out;
    // isHidden() tells whether setTicket() hid the label itself, so the result also holds while
    // the window is not on screen. The list type is spelled out because m_title has a different
    // pointer type from the others.
    for (QLabel* l : std::initializer_list<QLabel*>{m_rank, m_title, m_about, m_reason, m_answer, m_estimate})
        if (!l->isHidden() && !l->text().isEmpty()) out << l->text();
    return out;
}

// Asks isHidden() for the same reason as texts().
QString WorkflowRow::markKind() const
{
    if (!m_spinner->isHidden()) return QStringLiteral("spinner");
    if (!m_pick->isHidden()) return QStringLiteral("pick");
    return m_symbol->property("mark").toString();
}

bool WorkflowRow::titleStruck() const
{
    return m_title->struck();
}
