/*
 * Builds and updates one outgoing message bubble. The constructor makes the parts once, except the
 * camera chip, and wires the store and the state to refresh(). That makes a fresh MineLine and
 * hands it to apply(), which writes it into the parts when it differs from the last one. Layouts
 * place most parts, but the stamp, the badge and the swipe time float, so limitTo() sets the
 * widths first and place() then moves these three by the resulting geometry.
 */
#include "teamchat/view/MineBubble.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "platform/Workspace.h"
#include "teamchat/thread/BubbleParts.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/list/TeamMessageMenu.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/BubbleShape.h"
#include "teamchat/view/DoubleCheck.h"
#include "teamchat/view/InlineReactions.h"
#include "teamchat/view/PictureCache.h"
#include "teamchat/view/PillReactions.h"
#include "teamchat/view/QuoteBlock.h"
#include "teamchat/view/RightClickMenu.h"
#include "teamchat/view/SwipeTime.h"
#include "teamchat/view/TapbackBadge.h"
#include "ui/Popover.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picture sent with the message, fitted into 280 × 200 with rounded corners; a click opens it.
class Picture final : public QWidget {
public:
    explicit Picture(QWidget* parent) : QWidget(parent)
    {
        setToolTip(QStringLiteral("Open the picture"));
        setCursor(Qt::PointingHandCursor);
    }
    // Loads the picture for a path and takes its fitted size; without a picture the widget hides,
    // so it takes no room in the bubble.
    void set(const QString& path)
    {
        m_path = path;
        m_pixmap = PictureCache::load(path);
        // No picture: an empty size, not an invalid one, which Qt warns of at every message.
        const QSize fitted = m_pixmap.isNull() ? QSize(0, 0) : m_pixmap.size().scaled(QSize(280, 200), Qt::KeepAspectRatio);
        // The size is the largest of the same proportions within 280 × 200: 1120 × 600 becomes 280
        // × 150. Smaller pictures are enlarged, so 70 × 50 becomes 280 × 200.
        setFixedSize(fitted);
        setVisible(!m_pixmap.isNull());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // The clip has to be set before drawing, as it is what rounds the picture's corners.
        p.setClipPath(clip);
        p.drawPixmap(rect(), m_pixmap);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the picture before release opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Workspace::shared().openFile(m_path);
    }

private:
    QString m_path;
    QPixmap m_pixmap;
};

QColor white(float alpha)
{
    return QColor::fromRgbF(1, 1, 1, alpha);
}

}  // namespace

QString MineBubble::richText(const MineLine& line)
{
    // Mentions stand out in bold: the accent colour they get elsewhere would vanish on this bubble.
    QString html;
    for (const StyledRun& run : Mentions::styled(Styled::of(line.text), line.names)) {
        // Escaping comes before the line breaks are put in, or the "<br>" tags would be escaped
        // too and show as text. "a<b", a newline and "c" become "a&lt;b<br>c".
        QString part = run.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += run.format.fontWeight() > QFont::Normal ? QStringLiteral("<b>") + part + QStringLiteral("</b>") : part;
    }
    // The run at the end is transparent but still takes part in line breaking, so the last line
    // keeps room for the stamp that place() lays over it. The pre-wrap style keeps repeated
    // spaces, which HTML would otherwise merge.
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + html +
           QStringLiteral("<span style=\"font-size: 10pt; color: transparent;\">") + BubbleParts::hiddenRun(line.stamp) +
           QStringLiteral("</span></span>");
}

MineBubble::MineBubble(const Run& run, const std::optional<QString>& via, const ChatID& chat, AgentStore& store,
                       TeamChatState& state, QWidget* parent)
    : QWidget(parent), m_via(via), m_chat(chat), m_store(store), m_state(state)
{
    // Must be set before anything refreshes: refresh() starts from m_line.run, and the callbacks
    // below read it when they are called instead of holding the run given here.
    m_line.run = run;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    m_columnBox = new QWidget(this);
    m_column = new QVBoxLayout(m_columnBox);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(3);
    row->addWidget(m_columnBox);

    m_bubble = new BubbleBody(true, m_columnBox);
    QPalette onAccent = m_bubble->palette();
    onAccent.setColor(QPalette::WindowText, Qt::white);
    onAccent.setColor(QPalette::Text, Qt::white);
    onAccent.setColor(QPalette::ButtonText, white(0.8f));
    // Parts inside the bubble inherit this palette, so they turn white without being coloured one
    // by one.
    m_bubble->setPalette(onAccent);
    auto* inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(12, 8, 12, 8);
    inside->setSpacing(6);

    // The camera chip, first in the bubble, is made for the few messages sent with a picture.
    m_picture = new Picture(m_bubble);
    inside->addWidget(m_picture, 0, Qt::AlignRight);
    m_quote = new QuoteBlock({}, {}, m_bubble);
    inside->addWidget(m_quote);

    m_text = new BubbleLabel(m_bubble);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label can move or change size while the bubble widget keeps its own, for example when a
    // picture above it appears. The filter is how the stamp learns of that.
    m_text->installEventFilter(this);
    inside->addWidget(m_text);

    m_chips = new InlineReactions(true, [this](const QString& emoji) {
        TeamReactions::toggle(emoji, m_line.run, true, false, m_store, m_state);
    }, m_bubble);
    inside->addWidget(m_chips, 0, Qt::AlignRight);

    // The time and read mark over the text's bottom trailing corner.
    m_stamp = new QWidget(m_bubble);
    // The stamp covers a corner of the text, and without this it would take the clicks and drags
    // meant for selecting it.
    m_stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stampRow = new QHBoxLayout(m_stamp);
    stampRow->setContentsMargins(0, 0, 0, 0);
    stampRow->setSpacing(3);
    m_time = new QLabel(m_stamp);
    QFont small = m_time->font();
    small.setPixelSize(10);
    m_time->setFont(small);
    QPalette faded = m_time->palette();
    faded.setColor(QPalette::WindowText, white(0.75f));
    m_time->setPalette(faded);
    m_check = new DoubleCheck(true, m_stamp);
    m_check->setColor(white(0.75f));
    stampRow->addWidget(m_time);
    stampRow->addWidget(m_check);

    m_column->addWidget(m_bubble, 0, Qt::AlignRight);
    m_pills = new PillReactions(state.look().reactionStyle(), [this](const QString& emoji) {
        TeamReactions::toggle(emoji, m_line.run, true, false, m_store, m_state);
    }, m_columnBox);
    m_column->addWidget(m_pills, 0, Qt::AlignRight);
    m_caption = new QLabel(m_columnBox);
    QFont tiny = m_caption->font();
    tiny.setPixelSize(9);
    m_caption->setFont(tiny);
    ToneColor::follow(m_caption, ToneColor::secondary(0.7f));
    m_column->addWidget(m_caption, 0, Qt::AlignRight);

    // The badge hangs over the bubble's corner, so it is a child of the whole widget: as a child
    // of the bubble it would be cut off at the bubble's edge.
    m_badge = new TapbackBadge([this](const QString& emoji) {
        TeamReactions::toggle(emoji, m_line.run, true, false, m_store, m_state);
    }, this);
    m_swipe = new SwipeTime(run.date(), state, this);

    // The menu is made by a callback, so it is built from the run held at that moment and not from
    // the one the bubble began with.
    m_menu = new RightClickMenu(m_bubble, [this] {
        return TeamMessageMenu::make(m_line.run, true, false, QStringLiteral("you"), m_chat, m_store, m_state);
    });

    // Two callbacks are handed over: the first reads the whole line again, the second only refits
    // widths and positions.
    BubbleShape::followState(this, m_state, [this] { refresh(); }, [this] {
        limit();
        place();
    });
    connect(&m_store, &AgentStore::runsChanged, this, &MineBubble::refresh);
    refresh();
}

double MineBubble::gap() const
{
    return BubbleParts::farGap(m_state.look().threadWidth());
}

// Starts from the run kept in m_line, and apply() stores the new line there, so the next refresh
// goes on from the latest one.
void MineBubble::refresh()
{
    apply(MineLine::make(BubbleParts::current(m_line.run, m_store), m_via, m_chat, m_store, m_state));
}

void MineBubble::apply(const MineLine& line)
{
    // The flag makes the first call write everything, even if the new line happens to equal the
    // default one in m_line.
    const bool same = m_applied && line == m_line;
    m_line = line;
    m_applied = true;
    // Runs even when the line is unchanged, because the gap depends on the thread's width, which
    // can change without it.
    limit();
    if (same) return;

    // Made at most once, then only shown or hidden. Its click handler reads the image path from
    // the current run, so it stays right after later updates.
    if (line.camera && !m_camera) {
        m_camera = new QPushButton(m_bubble);
        m_camera->setFlat(true);
        m_camera->setCursor(Qt::PointingHandCursor);
        m_camera->setStyleSheet(QStringLiteral("QPushButton { border: none; color: rgba(255,255,255,204); text-align: right; }"));
        connect(m_camera, &QPushButton::clicked, this, [this] {
            if (const std::optional<QString> image = m_line.run.image()) Workspace::shared().openFile(*image);
        });
        // Position 0 puts the chip above the picture, though it is made long after it.
        static_cast<QBoxLayout*>(m_bubble->layout())->insertWidget(0, m_camera, 0, Qt::AlignRight);
    }
    if (m_camera) m_camera->setVisible(bool(line.camera));
    // The button exists here: a line with a camera had it made above, or on an earlier call.
    if (line.camera) {
        m_camera->setText(line.camera->label());
        m_camera->setIcon(Symbols::icon(line.camera->symbol(), white(0.8f), 12));
        m_camera->setToolTip(line.camera->help());
    }
    static_cast<Picture*>(m_picture)->set(line.picture.value_or(QString()));
    m_quote->setVisible(bool(line.quoteHeader));
    m_quote->set(line.quoteHeader.value_or(QString()), line.quoteText);
    m_text->setText(richText(line));
    m_time->setText(line.time);
    m_time->setVisible(!line.time.isEmpty());
    m_check->setDone(line.done);

    const bool telegram = line.style == TeamReactionStyle::telegram;
    const bool pills = line.style == TeamReactionStyle::slack || line.style == TeamReactionStyle::discord;
    const bool apple = line.style == TeamReactionStyle::apple;
    // The three reaction widgets are all given a list on a full update, and those that do not
    // match the style get an empty one. After a change from slack to apple the pills are thereby
    // cleared while the badge fills.
    m_chips->setList(telegram ? line.reactions : QStringList{});
    m_pills->setStyle(line.style);
    m_pills->setList(pills ? line.reactions : QStringList{});
    m_badge->setList(apple ? line.reactions : QStringList{});
    m_column->setContentsMargins(0, int(line.topSpace()), 0, 0);
    m_caption->setVisible(bool(line.caption));
    m_caption->setText(line.caption.value_or(QString()));
    place();
}

void MineBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    limit();
    place();
}

// Only watches: the event is passed on, so the label still handles it.
bool MineBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
    return QWidget::eventFilter(watched, event);
}

void MineBubble::limit()
{
    limitTo(width());
}

// The gap comes off first, then the bubble's side margins of 12 + 12 for what lies inside. A width
// of 500 with a gap of 100 gives a bubble of at most 400 and text of at most 376. If the gap is
// wider than the widget, the room is 0 and the text limit stays at 1.
void MineBubble::limitTo(int width)
{
    const int room = qMax(0, int(width - gap()));
    m_columnBox->setMaximumWidth(room);
    m_bubble->setMaximumWidth(room);
    m_text->setLimit(qMax(1, room - 24));
    m_quote->setMaximumWidth(qMax(1, room - 24));
}

// Needs settled geometry, so it is called again after resizes, moves of the text and new content.
// The stamp and the text share the bubble as parent, so their coordinates need no mapping.
void MineBubble::place()
{
    m_stamp->adjustSize();
    const QRect text = m_text->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. Text at x 12 and 100 wide ends at
    // 111, and a stamp 40 wide goes to 72 and ends at 111 too. Downwards it reaches one pixel
    // below the text.
    m_stamp->move(text.right() - m_stamp->width() + 1, text.bottom() - m_stamp->height() + 2);
    m_stamp->raise();
    // The badge and the swipe time are children of this widget, not of the bubble, so the bubble's
    // corner is mapped into its coordinates first.
    const QPoint corner = m_bubble->mapTo(this, QPoint(0, 0));
    m_badge->move(corner + QPoint(-16, -20));
    m_badge->raise();
    m_swipe->adjustSize();
    // Sits 70 to the right of the bubble's edge, centred on its height.
    m_swipe->move(corner.x() + m_bubble->width() + 70, corner.y() + (m_bubble->height() - m_swipe->height()) / 2);
}
