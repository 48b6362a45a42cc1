/*
 * Draws one reply as a bubble with its sender, text, time stamp, reactions and, where needed,
 * working dots, a cut-off answer or a failure. Store and state changes lead to refresh(), which
 * computes a new TheirsLine from the fields of the held one and hands it to apply(), where the
 * widgets are brought in line with it. Parts that only some replies need are made there on first
 * use and afterwards shown or hidden. Sizes flow the other way: limit() caps the widths from the
 * bubble's own width, then place() puts the stamp, badge and swipe time, which sit in no layout,
 * over the result.
 */
#include "teamchat/view/TheirsBubble.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "platform/Workspace.h"
#include "teamchat/thread/BubbleParts.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/list/TeamMessageMenu.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/AskedLine.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/BubbleShape.h"
#include "teamchat/view/CutReply.h"
#include "teamchat/view/InlineReactions.h"
#include "teamchat/view/PillReactions.h"
#include "teamchat/view/RightClickMenu.h"
#include "teamchat/view/SwipeTime.h"
#include "teamchat/view/TapbackBadge.h"
#include "teamchat/view/TypingDots.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"
#include "ui/Symbols.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/ThinkingDotsClock.h"
#include "ui/ToneColor.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The text is escaped before any tag is wrapped around it, so a reply containing "<b>" shows those
// characters and only the run's own format makes markup. Colour goes inside bold, and runs are
// joined without separators.
QString html(const StyledText& text)
{
    QString out;
    for (const StyledRun& run : text) {
        QString part = run.text.toHtmlEscaped();
        const bool bold = run.format.fontWeight() > QFont::Normal;
        const bool coloured = run.format.hasProperty(QTextFormat::ForegroundBrush);
        if (coloured) part = QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(run.format.foreground().color().name(), part);
        if (bold) part = QStringLiteral("<b>") + part + QStringLiteral("</b>");
        out += part;
    }
    return out;
}

QLabel* smallLabel(QWidget* parent, int pixels)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

// The spacer that ends a text so the stamp over its corner never covers it.
StyledText trailer(const QString& time)
{
    QTextCharFormat format;
    format.setForeground(Qt::transparent);
    format.setFontPointSize(10);
    return Styled::of(BubbleParts::hiddenRun(time), format);
}

// A label with a symbol before it.
QWidget* symbolRow(const QString& symbol, const QColor& colour, QWidget* parent, QLabel** text, QLabel** icon = nullptr)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* mark = new QLabel(row);
    mark->setPixmap(Symbols::icon(symbol, colour, 14).pixmap(14, 14));
    layout->addWidget(mark);
    if (icon) *icon = mark;
    *text = new QLabel(row);
    layout->addWidget(*text);
    layout->addStretch(1);
    return row;
}

}  // namespace

TheirsBubble::TheirsBubble(const Run& run, const std::optional<QString>& sender, const QColor& color, bool report,
                           bool group, const ChatID& chat, AgentStore& store, TeamChatState& state, QWidget* parent)
    : QWidget(parent), m_chat(chat), m_store(store), m_state(state)
{
    // These fields seed the line that refresh() reads back: it passes the held run, sender,
    // colour, report and group to TheirsLine::make, so they must be set before the first refresh
    // at the end of the constructor.
    m_line.run = run;
    m_line.sender = sender;
    m_line.color = color;
    m_line.report = report;
    m_line.group = group;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    outer->addLayout(row);

    m_avatar = new TeamAvatarView(TeamAvatar::initialOf(sender.value_or(QStringLiteral("?")), color), 30, false, this);
    row->addWidget(m_avatar, 0, Qt::AlignBottom);
    m_columnBox = new QWidget(this);
    m_column = new QVBoxLayout(m_columnBox);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    row->addWidget(m_columnBox, 0, Qt::AlignBottom);
    row->addStretch(1);

    m_bubble = new BubbleBody(false, m_columnBox);
    m_column->addWidget(m_bubble, 0, Qt::AlignLeft);
    m_inside = new QVBoxLayout(m_bubble);
    m_inside->setContentsMargins(12, 8, 12, 8);
    m_inside->setSpacing(6);

    m_sender = new QLabel(m_bubble);
    QFont name = m_sender->font();
    name.setPixelSize(13);
    name.setWeight(QFont::DemiBold);
    m_sender->setFont(name);
    m_inside->addWidget(m_sender);

    // The chips end the column. What only some replies show (dots, text, Markdown,
    // a failure...) is made when first shown, above them: a thread opens with
    // dozens of bubbles, and most are finished replies.
    m_chips = new InlineReactions(false, [this](const QString& emoji) {
        // The run and the report flag are read from m_line at the click, so a toggle acts on the
        // reply as last applied, not on the run the constructor was given.
        TeamReactions::toggle(emoji, m_line.run, false, m_line.report, m_store, m_state);
    }, m_bubble);
    m_inside->addWidget(m_chips, 0, Qt::AlignLeft);

    m_stamp = smallLabel(m_bubble, 10);
    // The stamp lies over the corner of a selectable text, so clicks and drags must pass through
    // it.
    m_stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ToneColor::follow(m_stamp, ToneColor::secondary(0.7f));

    m_pills = new PillReactions(state.look().reactionStyle(), [this](const QString& emoji) {
        TeamReactions::toggle(emoji, m_line.run, false, m_line.report, m_store, m_state);
    }, this);
    outer->addWidget(m_pills, 0, Qt::AlignLeft);

    m_badge = new TapbackBadge([this](const QString& emoji) {
        TeamReactions::toggle(emoji, m_line.run, false, m_line.report, m_store, m_state);
    }, this);
    m_swipe = new SwipeTime(run.date(), state, this);
    m_menu = new RightClickMenu(m_bubble, [this] {
        return TeamMessageMenu::make(m_line.run, false, m_line.report, m_line.from, m_chat, m_store, m_state);
    });

    BubbleShape::followState(this, m_state, [this] { refresh(); }, [this] {
        limit();
        place();
    });
    connect(&m_store, &AgentStore::runsChanged, this, &TheirsBubble::refresh);
    // Has to come last: apply() uses the avatar, sender, chips, stamp, pills, badge and menu
    // without null checks, and limit() and place() need the column, the bubble and the swipe
    // label.
    refresh();
}

// Each part made late takes its place among those already made, in this order.
void TheirsBubble::placePart(QWidget* part, Qt::Alignment alignment)
{
    // A part's member must be assigned before this is called, as the walk stops at the entry equal
    // to the part. Entries still null are passed over, and hidden ones count because they keep
    // their place in the layout.
    const QWidget* const order[] = {m_sender, m_askedLine, m_working, m_plain, m_markdown, m_stampRow,
                                    m_cut, m_interruptedRow, m_failure, m_chips};
    // With only the sender and the chips in the layout, a new m_plain passes the sender, making at
    // 1, skips the two nulls and lands between sender and chips.
    int at = 0;
    for (const QWidget* w : order) {
        if (w == part) break;
        if (w && m_inside->indexOf(w) >= 0) ++at;
    }
    m_inside->insertWidget(at, part, 0, alignment);
}

void TheirsBubble::makeWorking()
{
    // Like the other make functions this returns at once when the part exists, so apply() can call
    // it on each change without losing the widgets or their state.
    if (m_working) return;
    m_working = new QWidget(m_bubble);
    auto* working = new QHBoxLayout(m_working);
    working->setContentsMargins(0, 4, 0, 4);
    working->setSpacing(8);
    m_dots = new TypingDots(Palette::secondary(Palette::tone(palette())), 6, m_working);
    working->addWidget(m_dots, 0, Qt::AlignVCenter);
    m_step = smallLabel(m_working, 11);
    ToneColor::follow(m_step, ToneColor::secondary());
    working->addWidget(m_step, 1, Qt::AlignVCenter);
    placePart(m_working);
}

void TheirsBubble::makePlain()
{
    if (m_plain) return;
    m_plain = new BubbleLabel(m_bubble);
    m_plain->setTextFormat(Qt::RichText);
    m_plain->setWordWrap(true);
    m_plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The layout resizes and moves the text after apply() has returned; the filter sees that and
    // places the stamp again.
    m_plain->installEventFilter(this);
    placePart(m_plain);
    // The widths set by earlier calls skipped this label because it did not exist yet, so it needs
    // its limit now.
    limit();
}

void TheirsBubble::makeMarkdown()
{
    if (m_markdown) return;
    m_markdown = new MarkdownView(m_bubble);
    m_markdown->setMaximumWidth(640);
    m_markdown->installEventFilter(this);
    placePart(m_markdown, Qt::AlignLeft);
    limit();
}

void TheirsBubble::makeStampRow()
{
    // This row carries the time when the Markdown does not end in text and so has no last line for
    // the corner stamp to share.
    if (m_stampRow) return;
    m_stampRow = new QWidget(m_bubble);
    auto* stampRow = new QHBoxLayout(m_stampRow);
    stampRow->setContentsMargins(0, 0, 0, 0);
    stampRow->addStretch(1);
    m_rowStamp = smallLabel(m_stampRow, 10);
    ToneColor::follow(m_rowStamp, ToneColor::secondary(0.7f));
    stampRow->addWidget(m_rowStamp);
    placePart(m_stampRow);
}

void TheirsBubble::makeInterrupted()
{
    if (m_interruptedRow) return;
    m_interruptedRow = symbolRow(QStringLiteral("hand.raised"), Palette::secondary(Palette::tone(palette())), m_bubble,
                                 &m_interrupted, &m_interruptedIcon);
    m_interrupted->setText(QStringLiteral("Interrupted"));
    ToneColor::follow(m_interrupted, ToneColor::secondary());
    placePart(m_interruptedRow);
}

void TheirsBubble::makeFailure()
{
    if (m_failure) return;
    m_failure = new QWidget(m_bubble);
    auto* failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(6);
    const QColor red = Palette::system(Palette::System::red);
    // The out parameter fills m_failTitle, which the palette lines below depend on.
    failure->addWidget(symbolRow(QStringLiteral("exclamationmark.triangle"), red, m_failure, &m_failTitle));
    QPalette redText = m_failTitle->palette();
    redText.setColor(QPalette::WindowText, red);
    m_failTitle->setPalette(redText);
    m_failText = new BubbleLabel(m_failure);
    m_failText->setWordWrap(true);
    m_failText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ToneColor::follow(m_failText, ToneColor::secondary());
    failure->addWidget(m_failText);
    m_errorText = new BubbleLabel(m_failure);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    m_errorText->setFont(mono);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failure->addWidget(m_errorText);
    m_showFiles = new LinkButton(QStringLiteral("Show files"), LinkButton::Ink::link, m_failure);
    QFont caption = m_showFiles->font();
    caption.setPixelSize(11);
    m_showFiles->setFont(caption);
    // The folder is looked up at the click, from the run held then.
    connect(m_showFiles, &QAbstractButton::clicked, this, [this] { Workspace::shared().reveal(m_line.run.dir()); });
    failure->addWidget(m_showFiles, 0, Qt::AlignLeft);
    placePart(m_failure);
    limit();
}

void TheirsBubble::setGroup(bool group)
{
    if (group == m_line.group) return;
    m_line.group = group;
    refresh();
}

void TheirsBubble::refresh()
{
    // The result is compared with the held line in apply(), so calling this often is cheap for the
    // widgets when nothing has changed.
    apply(TheirsLine::make(BubbleParts::current(m_line.run, m_store), m_line.sender, m_line.color, m_line.report, m_line.group,
                           m_chat, m_store, m_state));
}

QLabel* TheirsBubble::failureText() const { return m_failText; }
QLabel* TheirsBubble::errorText() const { return m_errorText; }
// Lists the late parts made so far, hidden ones included. The sender, the asked line and the chips
// are left out.
QList<QWidget*> TheirsBubble::parts() const
{
    QList<QWidget*> out;
    for (QWidget* w : {m_working, static_cast<QWidget*>(m_plain), static_cast<QWidget*>(m_markdown), m_stampRow,
                       static_cast<QWidget*>(m_cut), m_interruptedRow, m_failure})
        if (w) out << w;
    return out;
}

bool TheirsBubble::stepping() const
{
    return ThinkingDotsClock::shared().follows(this);
}

// Gives the width for the step text from the published thread width, not from this widget's own.
// The 38 is the avatar's 30 plus the row's spacing of 8. With a thread of 500, a far gap of 100
// and an avatar, 500 - 100 - 38 - 84 leaves 278.
int TheirsBubble::stepRoom() const
{
    // The dots and gaps take about 60 points of the bubble.
    const double room = m_state.look().threadWidth() - BubbleParts::farGap(m_state.look().threadWidth()) - (m_line.avatar ? 38 : 0) - 84;
    // The floor of 80 keeps a few characters readable in a very narrow thread, where the sum could
    // fall below zero.
    return qMax(80, int(room));
}

// Runs on the clock's ticks and once directly from apply(). It needs m_step, which makeWorking()
// has made by the time the content is working.
void TheirsBubble::readStep()
{
    if (m_line.content != TheirsLine::Content::working) return;
    // When the run brings no new step the label is left alone, so most of the cost of a tick is
    // this check.
    if (!m_steps.update(m_line.run)) return;
    m_step->setVisible(!m_steps.latest.isEmpty());
    // Line breaks become spaces because the step is one elided line; the tooltip keeps the whole
    // text that the middle cut hides.
    const QString flat = QString(m_steps.latest).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_step->setText(m_step->fontMetrics().elidedText(flat, Qt::ElideMiddle, stepRoom()));
    m_step->setToolTip(flat);
}

void TheirsBubble::apply(const TheirsLine& line)
{
    // The constructor has already filled part of m_line, so m_applied makes sure the first line is
    // drawn even if it equals that seed.
    const bool same = m_applied && line == m_line;
    m_line = line;
    m_applied = true;
    // Done before the early return: the thread width or this widget's width can change while the
    // line stays equal.
    limit();
    if (same) return;
    using C = TheirsLine::Content;

    m_avatar->setVisible(bool(line.avatar));
    if (line.avatar) m_avatar->setAvatar(*line.avatar);
    m_sender->setVisible(bool(line.sender));
    m_sender->setText(line.sender.value_or(QString()));
    QPalette tint = m_sender->palette();
    // A line without a valid colour falls back to the secondary colour.
    tint.setColor(QPalette::WindowText, line.color.isValid() ? line.color : Palette::secondary());
    m_sender->setPalette(tint);

    // The questions asked of teammates, remade only when they change.
    if (m_askedLine && (line.asked.isEmpty() || m_askedFor != line.asked)) {
        // Cleared right after the delete, because placePart() compares and looks up this pointer
        // for the parts that follow.
        delete m_askedLine;
        m_askedLine = nullptr;
    }
    if (!m_askedLine && !line.asked.isEmpty()) {
        m_askedLine = new AskedLine(line.asked, m_bubble);
        placePart(m_askedLine);
        m_menu->watch(m_askedLine);
    }
    m_askedFor = line.asked;

    const bool working = line.content == C::working;
    if (working) makeWorking();
    if (m_working) m_working->setVisible(working);
    if (working) {
        // Follows the clock only when not already following, since apply() can run many times
        // during one working phase. The direct readStep() below shows a step at once instead of at
        // the next tick.
        if (!stepping())
            ThinkingDotsClock::shared().follow(this, [this] { readStep(); }, ThinkingDotsClock::kStepsPerSecond);
        readStep();
    } else {
        ThinkingDotsClock::shared().unfollow(this);
    }

    // A finished line without a result makes neither text view, and the stamp stays hidden too. At
    // most one of plain and markdown is true.
    const bool finished = line.content == C::finished && line.result;
    const bool plain = finished && line.plain;
    const bool markdown = finished && !line.plain;
    if (plain) makePlain();
    if (markdown) makeMarkdown();
    if (m_plain) m_plain->setVisible(plain);
    if (m_markdown) m_markdown->setVisible(markdown);
    m_ownLine = false;
    if (plain) {
        const StyledText styled = Mentions::styled(Styled::of(line.text), line.names);
        // Pre-wrap keeps the reply's line breaks and repeated spaces, which HTML would collapse.
        // The transparent run at the end takes up room for the time, so the last line wraps before
        // it would run under the stamp.
        m_plain->setText(QStringLiteral("<span style=\"white-space: pre-wrap;\">") + html(styled) +
                         QStringLiteral("<span style=\"font-size: 10pt; color: transparent;\">") +
                         BubbleParts::hiddenRun(line.time) + QStringLiteral("</span></span>"));
    }
    if (markdown) {
        // Names first: each of text and names lays the document out anew.
        m_markdown->setMentions(line.names);
        m_markdown->setText(*line.result);
        m_markdown->setSourceFile(line.run.file(QStringLiteral("result.md")));
        // Asked only after setText(), as the answer depends on the document just laid out. A reply
        // that does not end in text gets an empty trailer and its time in a row of its own.
        m_ownLine = !m_markdown->endsInText();
        m_markdown->setTrailer(m_ownLine ? StyledText{} : trailer(line.time));
    }
    m_stamp->setText(line.time);
    // The corner stamp and the stamp row exclude each other through m_ownLine, so the time is not
    // shown twice.
    m_stamp->setVisible((plain || (markdown && !m_ownLine)) && !line.time.isEmpty());
    if (markdown && m_ownLine) makeStampRow();
    // An existing row is hidden again when the reply turns plain or comes to end in text.
    if (m_stampRow) {
        m_rowStamp->setText(line.time);
        m_stampRow->setVisible(markdown && m_ownLine);
    }

    // The cut-off answer, remade when what it shows changes.
    const bool cut = line.content == C::cut;
    const QString rest = line.result.value_or(QString());
    // The key holds all that CutReply is built from, so an unrelated change, such as a new
    // reaction, keeps the widget and any selection in it.
    if (m_cut && (!cut || m_cutFor != std::make_tuple(line.heard, rest, line.time))) {
        delete m_cut;
        m_cut = nullptr;
    }
    if (cut && !m_cut) {
        m_cut = new CutReply(line.heard, rest, line.time, m_bubble);
        m_cut->restView()->setSourceFile(line.run.file(QStringLiteral("result.md")));
        placePart(m_cut);
        m_menu->watch(m_cut);
        m_cutFor = std::make_tuple(line.heard, rest, line.time);
    }

    if (line.content == C::interrupted) makeInterrupted();
    if (m_interruptedRow) m_interruptedRow->setVisible(line.content == C::interrupted);

    const bool failed = line.content == C::failure;
    if (failed) makeFailure();
    if (m_failure) m_failure->setVisible(failed);
    if (failed) {
        m_failTitle->setText(line.failureTitle);
        m_failText->setVisible(bool(line.failureText));
        m_failText->setText(line.failureText.value_or(QString()));
        // The raw error shows only when there is no failure text to show in its place.
        m_errorText->setVisible(!line.failureText && line.errorText);
        QStringList lines = line.errorText.value_or(QString()).split(QLatin1Char('\n'));
        // Only the first six lines are shown, so a long error does not fill the thread; an error
        // of nine lines loses its last three.
        if (lines.size() > 6) lines = lines.mid(0, 6);
        m_errorText->setText(lines.join(QLatin1Char('\n')));
    }

    // Chips sit inside a finished reply only; a cut-off answer has none.
    const bool telegram = line.style == TeamReactionStyle::telegram && line.content == C::finished;
    // One style at a time shows its reactions. The chips, pills and badge of the others get an
    // empty list, so switching style leaves no old marks behind.
    const bool pills = line.style == TeamReactionStyle::slack || line.style == TeamReactionStyle::discord;
    const bool apple = line.style == TeamReactionStyle::apple;
    m_chips->setVisible(telegram && !line.reactions.isEmpty());
    m_chips->setList(telegram ? line.reactions : QStringList{});
    m_pills->setStyle(line.style);
    m_pills->setList(pills ? line.reactions : QStringList{});
    m_pills->setVisible(pills && !line.reactions.isEmpty());
    // Starts the pills under the bubble instead of under the avatar: 30 for the avatar and 8 for
    // the gap.
    m_pills->setContentsMargins(line.avatar ? 38 : 0, 0, 0, 0);
    m_badge->setList(apple ? line.reactions : QStringList{});
    m_column->setContentsMargins(0, int(line.topSpace()), 0, 0);
    // Comes after all texts and visibilities are set, because the positions are read from the
    // resulting widgets.
    place();
}

void TheirsBubble::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    // The secondary marks follow light and dark.
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    // The dots and the hand symbol hold a colour given to them when made, so each needs the new
    // one; both are null until their part is made.
    if (m_dots) m_dots->setColor(secondary);
    if (m_interruptedIcon) m_interruptedIcon->setPixmap(Symbols::icon(QStringLiteral("hand.raised"), secondary, 14).pixmap(14, 14));
}

void TheirsBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widths first, then positions, since place() measures the bubble that limit() constrains.
    limit();
    place();
}

bool TheirsBubble::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_plain || watched == m_markdown) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

void TheirsBubble::limit()
{
    limitTo(width());
}

// Caps the column, the bubble and the texts so that a gap stays free on the far side. At a width
// of 600 with a far gap of 100 and an avatar, 600 - 100 - 38 - 8 gives a room of 454, and the
// texts get 430 after the bubble's margins of 12 on both sides.
void TheirsBubble::limitTo(int width)
{
    const int avatar = m_line.avatar ? 38 : 0;
    const int room = qMax(0, int(width - BubbleParts::farGap(m_state.look().threadWidth()) - avatar - 8));
    m_columnBox->setMaximumWidth(room);
    m_bubble->setMaximumWidth(room);
    if (m_plain) m_plain->setLimit(qMax(1, room - 24));
    // The two failure labels are made together with m_failure, so this one check covers both.
    if (m_failure) {
        m_failText->setLimit(qMax(1, room - 24));
        m_errorText->setLimit(qMax(1, room - 24));
    }
    // Keeps the 640 cap from makeMarkdown() in wide windows: a room of 900 still gives 640, a room
    // of 454 gives 430.
    if (m_markdown) m_markdown->setMaximumWidth(qMax(1, qMin(640, room - 24)));
}

void TheirsBubble::place()
{
    // The stamp is in no layout, so it must take the size of its new text before that size is used
    // below.
    m_stamp->adjustSize();
    // Whether the text is meant to show, not whether it shows yet: its first resize
    // comes before the bubble is on screen.
    const QWidget* text = m_plain && !m_plain->isHidden() ? static_cast<QWidget*>(m_plain) : m_markdown;
    // With neither text made, as in a reply still working, the stamp stays where it is.
    if (text) {
        const QRect r = text->geometry();
        // The text and the stamp are both children of the bubble, so the geometry needs no
        // mapping. QRect::right() is the last pixel inside: with right at 199 and a stamp 30 wide,
        // x is 170 and the stamp ends flush at 199. Vertically it reaches one pixel below the
        // text.
        m_stamp->move(r.right() - m_stamp->width() + 1, r.bottom() - m_stamp->height() + 2);
    }
    // Parts made later stack above older siblings and would cover the stamp without this.
    m_stamp->raise();
    // The badge and the swipe time are children of this widget, not of the bubble, so the bubble's
    // corner is mapped first.
    const QPoint corner = m_bubble->mapTo(this, QPoint(0, 0));
    // The badge hangs over the top right corner, reaching 16 past the right edge and starting 20
    // above the top.
    m_badge->move(corner + QPoint(m_bubble->width() - int(m_badge->sizeHint().width()) + 16, -20));
    m_badge->raise();
    m_swipe->adjustSize();
    // Starts 70 to the right of the bubble's edge, centred on its height.
    m_swipe->move(corner.x() + m_bubble->width() + 70, corner.y() + (m_bubble->height() - m_swipe->height()) / 2);
}
