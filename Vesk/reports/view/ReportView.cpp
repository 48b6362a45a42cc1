/*
 * Draws one run as a card that folds: a header that stays, and below it the steps, the log and a
 * status part that depends on how the run went. The records are kept beside snapshots of them;
 * refresh() takes new snapshots and redraws only if something differs from those on show. The
 * header's widgets are made once and refilled, whereas the status part is thrown away and built
 * again, and for a closed card this waits until it opens. The details popover follows a flag in
 * ReportUI, which the "to you" button toggles.
 */
#include "reports/view/ReportView.h"

#include "app/Dates.h"
#include "app/Clock.h"
#include "app/Fuel.h"
#include "app/Palette.h"
#include "app/RelativeDate.h"
#include "base/Time.h"
#include "reports/ReportUI.h"
#include "ui/Disclosure.h"
#include "ui/FlowLayout.h"
#include "reports/view/RunLog.h"
#include "reports/view/RunStyle.h"
#include "reports/view/SpeakButton.h"
#include "reports/view/StepList.h"
#include "platform/Defaults.h"
#include "platform/Workspace.h"
#include "telegram/Telegram.h"
#include "ui/FuelBar.h"
#include "ui/IconTile.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"
#include "ui/Popover.h"
#include "ui/Symbol.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The chevron that turns down while the card is open.
class Chevron final : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent) { setFixedSize(14, 20); }
    void setOpen(bool open)
    {
        m_open = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the widget's centre, 14 / 2 and 20 / 2, so the rotation turns the
        // symbol in place. The square from -5 to 5 then covers x 2 to 12 and y 5 to 15, open or
        // closed.
        p.translate(7, 10);
        if (m_open) p.rotate(90);
        m_chevron.paint(&p, QRectF(-5, -5, 10, 10), Palette::secondary(Palette::tone(palette())));
    }

private:
    const Symbol m_chevron{QStringLiteral("chevron.right")};
    bool m_open = false;
};

// The kind label on a quaternary capsule.
class ReportCapsule final : public QLabel {
public:
    explicit ReportCapsule(QWidget* parent) : QLabel(parent)
    {
        // Plain text, so that a label containing markup characters is shown as it stands.
        setTextFormat(Qt::PlainText);
        setContentsMargins(6, 1, 6, 1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.1f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half a pixel in on each side keeps the smoothed edge inside the widget. At a height of
        // 17 the shape is 16 high and its radius 8, which makes the ends full half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // Two painters can't be active on one widget, so this one ends before QLabel opens its
        // own. The text comes second and lies over the fill.
        p.end();
        QLabel::paintEvent(event);
    }
};

// "to you" and a small chevron, drawn in the secondary colour of the moment.
class ToYouButton final : public QToolButton {
public:
    explicit ToYouButton(QWidget* parent) : QToolButton(parent)
    {
        setText(QStringLiteral("to you"));
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The text, a gap of 3, the chevron's 8 and 2 to spare, matching what paintEvent() draws:
        // a text 32 wide asks for 45. Change both together.
        return {fontMetrics().horizontalAdvance(text()) + 3 + 8 + 2, fontMetrics().height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Palette::secondary(Palette::tone(palette()));
        p.setPen(ink);
        const int w = fontMetrics().horizontalAdvance(text());
        p.drawText(QRect(0, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        m_chevron.paint(&p, QRectF(w + 3, (height() - 8) / 2.0, 8, 8), ink);
    }

private:
    const Symbol m_chevron{QStringLiteral("chevron.down")};
};

QToolButton* symbolButton(const QString& text, const QString& symbol, const ToneColor::Pick& ink, const QFont& font)
{
    auto* button = new SymbolButton(text, symbol, ink);
    button->setFont(font);
    return button;
}

ToneColor::Pick buttonText()
{
    // Ignores the tone and takes the inherited button colour, so these buttons match the ordinary
    // push buttons near them.
    return [](Palette::Tone, const QPalette& inherited) { return inherited.color(QPalette::ButtonText); };
}

}  // namespace

// The rating buttons call the rate action without testing it, so it must be callable for any run
// that offersRating() accepts.
ReportView::ReportView(const Run& run, bool open, Action rate, Options options, QWidget* parent)
    : QWidget(parent), m_record(run), m_open(open), m_rate(std::move(rate)), m_options(std::move(options))
{
    m_ui = new ReportUI(this);
    m_memberRecords = m_options.members;
    // memberColor() calls this without a test, so a missing function is replaced here by one fixed
    // colour.
    if (!m_options.memberColor) m_options.memberColor = [](const QString&) { return Palette::member(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 10);
    column->setSpacing(0);
    buildHeader(column);

    m_expanded = new QWidget(this);
    auto* expanded = new QVBoxLayout(m_expanded);
    expanded->setContentsMargins(20, 6, 0, 0);
    expanded->setSpacing(8);
    m_steps = new StepList(run, m_expanded);
    expanded->addWidget(m_steps);
    m_log = new RunLog(run, m_expanded);
    expanded->addWidget(m_log);
    // A layout of its own keeps the status part's place below the log while rebuildStatus() swaps
    // the widget in it.
    m_statusSlot = new QVBoxLayout;
    expanded->addLayout(m_statusSlot);
    column->addWidget(m_expanded);

    connect(m_ui, &ReportUI::detailsChanged, this, &ReportView::followDetails);
    // Every fuel text on the card follows the unit the user picks.
    Defaults::shared().watch(Fuel::unitKey, this, [this](const QString&) { refresh(); });
    // These snapshots and the unit are what refresh() compares with later. The first drawing is
    // called directly, since there is nothing on show to compare with yet.
    m_run = RunSnapshot::of(run);
    for (const Run& member : m_memberRecords) m_members << RunSnapshot::of(member);
    m_inTokens = Fuel::inTokens();
    updateHeader();
    rebuildStatus();
    // Shown with the card: shown here, its layout would be worked out at a size it never has.
    if (!m_open) m_expanded->hide();
}

ReportView::~ReportView()
{
    delete m_popover;  // before the state its closing would report to
}

// The subject found in the result, or the kind's label while there is no result or it has no
// subject.
QString ReportView::title() const { return ReportUI::subject(m_run.result).value_or(ReportUI::label(m_run)); }

QWidget* ReportView::details() const { return m_popover; }

void ReportView::showFolder() const { Workspace::shared().reveal(m_record.dir()); }

void ReportView::setOpen(bool open)
{
    if (m_open == open) return;
    // Set before rebuildStatus(), which reads it to decide whether to build; in the other order
    // the status would be put off again.
    m_open = open;
    updateHeader();
    // The status is due if the card was closed when it was built or when a refresh() found
    // changes. Otherwise the existing one is still current and is kept.
    if (open && m_statusDue) rebuildStatus();
    // Given the card's width before it shows, so its text is laid out at the width it
    // is shown at, not at the size it had while hidden.
    if (open && layout()->geometry().isValid()) m_expanded->resize(layout()->contentsRect().width(), m_expanded->height());
    m_expanded->setVisible(open);
    if (open) {
        m_steps->refresh();
        m_log->refresh();
    }
    // Emitted last, so listeners find the card already in its new state.
    Q_EMIT openChanged(open);
}

void ReportView::setRun(const Run& run, const QList<Run>& members)
{
    m_record = run;
    m_memberRecords = members;
    // The steps and the log are told directly, because refresh() returns early when the snapshots
    // are equal and would not pass the new run on to them.
    m_steps->setRun(run);
    m_log->setRun(run);
    refresh();
}

void ReportView::refresh()
{
    RunSnapshot run = RunSnapshot::of(m_record);
    QList<RunSnapshot> members;
    for (const Run& member : m_memberRecords) members << RunSnapshot::of(member);
    const bool inTokens = Fuel::inTokens();
    // The unit is part of the test because the snapshots stay equal when only the unit changes,
    // and the fuel texts would then keep the old one.
    if (run == m_run && members == m_members && inTokens == m_inTokens) return;
    m_run = std::move(run);
    m_members = std::move(members);
    m_inTokens = inTokens;
    updateHeader();
    // Every widget in the status part is replaced along with the state it held, which the test
    // above limits to real changes.
    rebuildStatus();
}

QColor ReportView::authorColor() const
{
    return m_options.authorColor.value_or(Palette::colorOfAuthor(m_options.author, Palette::tone(palette())));
}

QColor ReportView::memberColor(const RunSnapshot& member) const
{
    // A member without a satellite name is looked up under an empty one.
    return m_options.memberColor(member.satellite.value_or(QString()));
}

// Makes the header's widgets once. Author and mission come from the options and are filled in
// here; what depends on the run or on the card being open is left to updateHeader().
void ReportView::buildHeader(QVBoxLayout* column)
{
    m_header = new QWidget(this);
    m_header->setCursor(Qt::PointingHandCursor);
    // A plain widget has no click signal, so eventFilter() watches the header's mouse releases
    // instead.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_chevron = new Chevron(m_header);
    row->addWidget(m_chevron, 0, Qt::AlignTop);

    auto* stack = new QVBoxLayout;
    stack->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // Two labels share the title's place, this one cut to a line for the closed card and the next
    // one wrapped and larger for the open card. updateHeader() shows one of them at a time.
    m_titleOne = new OneLineLabel({}, m_header);
    m_titleOne->setFont(RunStyle::scaled(font(), 1.08, QFont::Bold));
    m_titleOne->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(m_titleOne, 1, Qt::AlignBaseline);
    m_titleOpen = RunStyle::label({}, RunStyle::scaled(font(), 1.3, QFont::DemiBold));
    m_titleOpen->setWordWrap(true);
    // Ignoring the width hint lets a long title wrap in the room the row has instead of widening
    // the card.
    m_titleOpen->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_titleOpen, 1, Qt::AlignBaseline);
    m_label = new ReportCapsule(m_header);
    m_label->setFont(RunStyle::scaled(font(), 0.85, QFont::DemiBold));
    m_label->setObjectName(QStringLiteral("label"));
    titleRow->addWidget(m_label, 0, Qt::AlignBaseline);
    stack->addLayout(titleRow);

    auto* authorRow = new QHBoxLayout;
    authorRow->setSpacing(8);
    authorRow->addWidget(new IconTile(ReportUI::authorIcon(m_options.author), authorColor(), 28, std::nullopt, m_header),
                         0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(1);
    auto* names = new QHBoxLayout;
    names->setSpacing(6);
    names->addWidget(RunStyle::label(ReportUI::authorName(m_options.author), RunStyle::scaled(font(), 0.95, QFont::DemiBold)));
    if (!m_options.mission.isEmpty()) {
        // In a narrow card the mission's name gives way to the time, cut at its end
        // or wholly: the page around the card names the mission anyway.
        auto* mission = new OneLineLabel(m_options.mission, m_header);
        mission->setObjectName(QStringLiteral("mission"));
        mission->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        mission->setLeastWidth(0);
        mission->setFont(RunStyle::caption(font()));
        ToneColor::follow(mission, ToneColor::secondary());
        names->addWidget(mission);
    }
    names->addStretch();
    who->addLayout(names);
    m_toYou = new ToYouButton(m_header);
    m_toYou->setObjectName(QStringLiteral("toYou"));
    m_toYou->setFont(RunStyle::caption(font()));
    // The button takes its own mouse events, so pressing it opens the details without folding the
    // card.
    connect(m_toYou, &QToolButton::clicked, m_ui, &ReportUI::toggleDetails);
    who->addWidget(m_toYou, 0, Qt::AlignLeft);
    authorRow->addLayout(who);
    authorRow->addStretch();
    // Keeps 8 pixels between the names and the time even when the stretch before it has shrunk to
    // nothing.
    authorRow->addSpacing(8);
    m_time = RunStyle::label({}, RunStyle::caption(font()), ToneColor::secondary());
    m_time->setObjectName(QStringLiteral("time"));
    authorRow->addWidget(m_time, 0, Qt::AlignTop);
    stack->addLayout(authorRow);

    m_snippet = new OneLineLabel({}, m_header);
    m_snippet->setObjectName(QStringLiteral("snippet"));
    m_snippet->setFont(RunStyle::scaled(font(), 0.95));
    ToneColor::follow(m_snippet, ToneColor::secondary());
    stack->addWidget(m_snippet);
    row->addLayout(stack, 1);
    column->addWidget(m_header);
}

void ReportView::updateHeader()
{
    // The cast holds because buildHeader() stores a Chevron in this member.
    static_cast<Chevron*>(m_chevron)->setOpen(m_open);
    m_titleOne->setFullText(title());
    m_titleOne->setVisible(!m_open);
    m_titleOpen->setText(title());
    m_titleOpen->setVisible(m_open);
    m_label->setText(ReportUI::label(m_run));
    if (m_run.date) {
        const QDateTime& date = *m_run.date;
        // The visible text gives the clock time and, in brackets, the distance from now; the full
        // day with its weekday goes into the tooltip.
        m_time->setText(Clock::time(date) + QStringLiteral(" (") + RelativeDate::text(date, Time::now()) + QStringLiteral(")"));
        m_time->setToolTip(Dates::day(date.date(), {.weekday = true}) + QStringLiteral(" at ") + Clock::time(date));
    }
    m_time->setVisible(bool(m_run.date));
    const auto snippet = ReportUI::snippet(m_run.result);
    m_snippet->setFullText(snippet.value_or(QString()));
    // Only a closed card shows the snippet, since an open one has the report itself below.
    m_snippet->setVisible(!m_open && snippet);
}

bool ReportView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release inside the header counts, so a press dragged off it before letting
        // go changes nothing.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            setOpen(!m_open);
            // The event ends here, so widgets around the card don't get the same click.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportView::rebuildStatus()
{
    // Deleting a widget also takes it out of its layout, and deleting null does nothing. The
    // pointer is cleared because a closed card returns below without a new one.
    delete m_status;
    m_status = nullptr;
    // A closed card's status, a report's Markdown most of it, is made when the card first opens.
    m_statusDue = !m_open;
    if (m_statusDue) return;
    m_status = new QWidget;
    auto* column = new QVBoxLayout(m_status);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString& status = m_run.run.status;
    if (status == QLatin1String("done")) {
        // doneSection() reads the result without a test, so it is called only when there is one. A
        // finished run without a result gets an empty status part, with no buttons.
        if (m_run.result) column->addWidget(doneSection());
    } else if (status == QLatin1String("working")) {
        column->addWidget(RunStyle::busy(ReportUI::workingText(m_run.run.kind), font()));
    } else {
        // Every status other than the two above lands here, an unknown word included, and is drawn
        // as a failure.
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(new SymbolMark(QStringLiteral("exclamationmark.triangle"), 14, RunStyle::red()));
        row->addWidget(RunStyle::label(QStringLiteral("This run failed"), font(), RunStyle::red()));
        row->addStretch();
        column->addLayout(row);
        if (m_run.errorText) {
            auto* error = RunStyle::label(*m_run.errorText, RunStyle::mono(font()));
            error->setWordWrap(true);
            column->addWidget(error);
        }
    }
    m_statusSlot->addWidget(m_status);
}

QWidget* ReportView::doneSection()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!m_members.isEmpty()) column->addWidget(membersBlock());
    // The subject already stands in the card's title, so it is taken out of the body to keep it
    // from appearing twice.
    auto* body = new MarkdownView(ReportUI::bodyWithoutSubject(*m_run.result, m_run.result));
    body->setObjectName(QStringLiteral("report"));
    body->setSourceFile(m_run.run.file(QStringLiteral("result.md")));
    column->addWidget(body);
    // The reply buttons call m_options.reply without testing it, so offersReplies() is told
    // whether one was given before they are made.
    if (ReportUI::offersReplies(m_run, bool(m_options.reply))) column->addWidget(replyControls());
    column->addWidget(actionsRow());
    return box;
}

// Puts a fuel bar for the lead and its members above one foldable group, in which each member has
// a foldable entry of its own.
QWidget* ReportView::membersBlock()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QList<FuelBar::Part> parts;
    // Missing costs and tokens count as 0, so each run still gets its part. A lead with cost 3 and
    // two members, one with cost 1 and one with none, gives parts of 3, 1 and 0.
    parts << FuelBar::Part{QStringLiteral("lead"), Fuel{m_run.cost.value_or(0), m_run.tokens.value_or(0)},
                           Palette::lead(Palette::tone(palette()))};
    for (const RunSnapshot& member : m_members)
        parts << FuelBar::Part{member.satellite.value_or(QStringLiteral("agent")),
                               Fuel{member.cost.value_or(0), member.tokens.value_or(0)}, memberColor(member)};
    auto* bar = new FuelBar(parts, true);
    bar->setMaximumWidth(380);
    column->addWidget(bar);

    auto* title = RunStyle::label(ReportUI::membersTitle(m_members), RunStyle::scaled(font(), 0.95), ToneColor::secondary());
    auto* group = new Disclosure(title);
    group->setObjectName(QStringLiteral("members"));
    for (const RunSnapshot& member : m_members) {
        auto* header = new QWidget;
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QColor colour = memberColor(member);
        auto* dot = new QLabel;
        QPixmap circle(8, 8);
        // A new pixmap's contents are undefined, so it is cleared before the circle is drawn.
        circle.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap goes to the label, so the
            // drawing is complete by then.
            QPainter p(&circle);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QRectF(0, 0, 8, 8));
        }
        dot->setPixmap(circle);
        row->addWidget(dot);
        auto* name = RunStyle::label(ReportUI::memberName(member), RunStyle::scaled(font(), 1.0, QFont::Medium));
        QPalette ink = name->palette();
        ink.setColor(QPalette::WindowText, colour);
        name->setPalette(ink);
        row->addWidget(name);
        // Unlike the bar, which takes a missing cost as 0, the entry leaves the fuel text out when
        // no cost is known.
        if (member.cost)
            row->addWidget(RunStyle::label(QStringLiteral("fuel ") + ReportUI::fuelText(Fuel{*member.cost, member.tokens.value_or(0)}, m_inTokens),
                                           RunStyle::caption(font()), RunStyle::tertiary()));
        auto* inner = new Disclosure(header);
        if (member.result) {
            auto* text = new MarkdownView(*member.result);
            text->setSourceFile(member.run.file(QStringLiteral("result.md")));
            text->setContentsMargins(8, 0, 0, 0);
            inner->content()->addWidget(text);
        } else {
            // Without a result the entry shows the member's bare status word, for example
            // "working".
            inner->content()->addWidget(RunStyle::label(member.run.status, font(), ToneColor::secondary()));
        }
        group->content()->addWidget(inner);
    }
    column->addWidget(group);
    return box;
}

QWidget* ReportView::replyControls()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    // Beside the chat panel the page may be narrower than the three together.
    auto* quick = new FlowLayout(6);
    const QFont small = RunStyle::caption(font());
    for (const QString& text : ReportUI::quickReplies()) {
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("quick"));
        button->setFont(small);
        // The text is captured by copy, because the loop's reference is gone by the time the
        // button is clicked.
        connect(button, &QPushButton::clicked, this, [this, text] { m_options.reply(text); });
        quick->addWidget(button);
    }
    column->addLayout(quick);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const ToneColor::Pick ink = buttonText();
    auto* reply = symbolButton(QStringLiteral("Reply"), QStringLiteral("arrowshape.turn.up.left"), ink, small);
    reply->setObjectName(QStringLiteral("reply"));
    // Passes no words along, where a quick reply passes its own.
    connect(reply, &QToolButton::clicked, this, [this] { m_options.reply(QString()); });
    row->addWidget(reply);
    auto* forward = symbolButton(QStringLiteral("Forward"), QStringLiteral("arrowshape.turn.up.right"), ink, small);
    forward->setObjectName(QStringLiteral("forward"));
    // A click opens the menu at once, so the button needs no action of its own.
    forward->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(forward);
    connect(menu->addAction(QStringLiteral("Paste into Claude")), &QAction::triggered, this,
            [this] { ReportUI::pasteIntoClaude(m_run); });
    QAction* phone = menu->addAction(QStringLiteral("Send to my phone (Telegram)"));
    // Read while the menu is built, so the entry shows whether Telegram was enabled at that
    // moment.
    phone->setEnabled(Telegram::enabled());
    // Like the other entries, this reads m_run when it is chosen, so it shares the snapshot on
    // show.
    connect(phone, &QAction::triggered, this, [this] { Telegram::share(ReportUI::telegramText(m_run)); });
    connect(menu->addAction(QStringLiteral("Copy")), &QAction::triggered, this, [this] { ReportUI::copy(m_run); });
    forward->setMenu(menu);
    row->addWidget(forward);
    row->addStretch();
    column->addLayout(row);
    return box;
}

QWidget* ReportView::actionsRow()
{
    auto* box = new QWidget;
    auto* row = new FlowLayout(12, box);
    row->addWidget(new SpeakButton(m_run.run.id, m_run.result.value_or(QString())));
    const QFont caption = RunStyle::caption(font());
    const ToneColor::Pick ink = ToneColor::secondary();
    if (ReportUI::offersRating(m_run)) {
        // Without a rating both are false and both hands are outlines; at most one can be filled.
        const bool useful = m_run.rating == QStringLiteral("useful");
        const bool not_ = m_run.rating == QStringLiteral("not");
        auto* up = symbolButton(QStringLiteral("Useful"), useful ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsup"),
                                ink, caption);
        up->setObjectName(QStringLiteral("useful"));
        up->setProperty("filled", useful);
        // The click only reports the rating. The hand fills when a later snapshot carries it and
        // the status part is rebuilt.
        connect(up, &QToolButton::clicked, this, [this] { m_rate(QStringLiteral("useful")); });
        row->addWidget(up);
        auto* down = symbolButton(QStringLiteral("Not"), not_ ? QStringLiteral("hand.thumbsdown.fill") : QStringLiteral("hand.thumbsdown"),
                                  ink, caption);
        down->setObjectName(QStringLiteral("not"));
        down->setProperty("filled", not_);
        connect(down, &QToolButton::clicked, this, [this] { m_rate(QStringLiteral("not")); });
        row->addWidget(down);
    }
    if (m_run.cost) {
        auto* fuel = RunStyle::label(QStringLiteral("fuel ") + ReportUI::fuelText(Fuel{*m_run.cost, m_run.tokens.value_or(0)}, m_inTokens),
                                     caption, RunStyle::tertiary());
        fuel->setObjectName(QStringLiteral("fuel"));
        fuel->setToolTip(Fuel::help());
        row->addWidget(fuel);
    }
    return box;
}

// Brings the popover in line with the flag in ReportUI: the button toggles the flag, its change
// arrives here, and a popover that closes reports back to the flag.
void ReportView::followDetails(bool open)
{
    if (!open) {
        if (m_popover) m_popover->hide();
        return;
    }
    if (m_popover) return;
    m_popover = new Popover(this);
    auto* column = new QVBoxLayout(m_popover);
    column->setContentsMargins(14, 14, 14, 14);
    // The grid is built for each new popover, from the snapshot on show when it opens.
    column->addWidget(detailsGrid());
    // Clears the flag however the popover came to close; left on, the next press of "to you" would
    // only switch it off and show nothing.
    connect(m_popover, &Popover::closed, m_ui, [this] { m_ui->setDetails(false); });
    m_popover->showAt(m_toYou, Popover::Edge::below);
}

QWidget* ReportView::detailsGrid()
{
    auto* box = new QWidget;
    box->setMinimumWidth(320);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    const QFont callout = RunStyle::scaled(font(), 0.95);
    int row = 0;
    // Moves to the next row only after placing an entry, so those left out leave no gap. "from"
    // and "to" take rows 0 and 1, and without a date or subject the model follows in row 2.
    auto add = [&](const QString& name, QWidget* value) {
        grid->addWidget(RunStyle::label(name, callout, ToneColor::secondary()), row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row++, 1, Qt::AlignLeft | Qt::AlignTop);
    };
    // Shown as rich text so the mission can have its own colour, which means both names must be
    // escaped or characters such as < and & would be read as markup.
    QString from = ReportUI::authorName(m_options.author).toHtmlEscaped();
    if (!m_options.mission.isEmpty())
        from += QStringLiteral("  <span style=\"color:%1\">(%2)</span>")
                    .arg(Palette::secondary(Palette::tone(palette())).name(), m_options.mission.toHtmlEscaped());
    auto* fromLabel = new QLabel(from);
    fromLabel->setTextFormat(Qt::RichText);
    fromLabel->setFont(callout);
    add(QStringLiteral("from"), fromLabel);
    add(QStringLiteral("to"), RunStyle::label(QStringLiteral("you"), callout));
    if (m_run.date)
        add(QStringLiteral("date"), RunStyle::label(Dates::day(m_run.date->date(), {.abbreviated = true}) + QStringLiteral(" at ")
                                                        + Clock::time(*m_run.date),
                                                    callout));
    if (const auto subject = ReportUI::subject(m_run.result)) {
        auto* text = RunStyle::label(*subject, callout);
        text->setWordWrap(true);
        add(QStringLiteral("subject"), text);
    }
    if (m_run.model) add(QStringLiteral("model"), RunStyle::label(*m_run.model, callout));
    // Worked out with the members as well, whereas the fuel label in actionsRow() is given this
    // run's cost alone.
    auto* fuel = RunStyle::label(ReportUI::totalText(m_run, m_members, m_inTokens), callout);
    fuel->setObjectName(QStringLiteral("total"));
    fuel->setToolTip(Fuel::help());
    add(QStringLiteral("fuel"), fuel);
    auto* id = new LinkButton(m_run.run.id, LinkButton::Ink::link);
    id->setFont(callout);
    connect(id, &QAbstractButton::clicked, this, &ReportView::showFolder);
    add(QStringLiteral("run"), id);
    return box;
}

void ReportView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    p.fillPath(shape, Palette::fill(Palette::tone(palette())));
    // The clip makes the 4-pixel stripe in the author's colour follow the rounded corners on the
    // left, where it would otherwise stick out square.
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), 4, card.height()), authorColor());
}
