/*
 * Lays out one turn: a question slot on the right, and on the left an icon, the step list and a
 * reply slot. The constructor builds this frame once, then setTurn fills it. setTurn hands the run
 * to the step list, takes a snapshot, and calls rebuild only if the snapshot differs from the one
 * last shown. rebuild throws away the widgets in both slots and makes new ones from that snapshot,
 * while clicks on the picture or on the files link go to the run in m_turn. Resizes reach the
 * question's bubble through bubbleRoom.
 */
#include "reports/view/TurnView.h"

#include "app/Palette.h"
#include "base/Files.h"
#include "reports/RunTexts.h"
#include "reports/view/RunStyle.h"
#include "reports/view/SpeakButton.h"
#include "reports/view/StepList.h"
#include "platform/Workspace.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

// The question, on the accent colour at 0.18: as wide as its longest line up to
// the room it is given, and as tall as its text wraps into at that width. A
// wrapping label left to guess would pick a narrow width, and a height of another.
class TurnView::Bubble final : public QLabel {
public:
    Bubble(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setContentsMargins(12, 8, 12, 8);
        // No wider than its text, narrower when the panel is: the room it was last
        // given must not hold the panel open when the window narrows.
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The size hint depends on the room, so the layout must be told to ask for it again. An equal
    // width returns early and spares that work.
    void setRoom(int width)
    {
        if (width == m_room) return;
        m_room = width;
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        int natural = 0;
        for (const QString& line : text().split(QLatin1Char('\n')))
            natural = std::max(natural, fontMetrics().horizontalAdvance(line));
        // With a longest line of 200 and margins of 12 on each side, this gives 200 + 12 + 12 + 2
        // = 226. A room of 180 cuts it to 180 and the text wraps; a room of 0 means no limit.
        int w = natural + m.left() + m.right() + 2;  // the label's own frame and rounding
        if (m_room > 0) w = std::min(w, m_room);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override
    {
        // A short question keeps its own width as the minimum: a line of 30 gives 56, below
        // kLeast. A longer one may shrink to 80, and its height is worked out again for that
        // width.
        const int w = std::min(sizeHint().width(), kLeast);
        return {w, heightForWidth(w)};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        // QLabel paints the text with a painter of its own, and a widget takes only one active
        // painter at a time, so this one must end first.
        p.end();
        QLabel::paintEvent(event);
    }

private:
    static constexpr int kLeast = 80;
    int m_room = 0;
};

namespace {

// The input picture, fitted into 260 by 180 with rounded corners; a click opens it.
class Picture final : public QWidget {
public:
    Picture(const QImage& image, std::function<void()> open, QWidget* parent)
        : QWidget(parent), m_open(std::move(open))
    {
        // boundedTo keeps a small picture from being enlarged. One of 1920 by 1080 becomes 260 by
        // 146, while one of 100 by 50 stays as it is.
        m_image = image.scaled(QSize(260, 180).boundedTo(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        setFixedSize(m_image.size());
        setToolTip(QStringLiteral("Open the screenshot"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(clip);
        p.drawImage(rect(), m_image);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release also comes here when the mouse was dragged off the picture, so letting go
        // outside cancels the click.
        if (rect().contains(event->position().toPoint())) m_open();
    }

private:
    QImage m_image;
    std::function<void()> m_open;
};

// The box is made without a parent; the layout the caller adds it to gives it one, and with it an
// owner.
QWidget* iconLabel(const QString& symbol, const QString& text, const QFont& font, const ToneColor::Pick& colour)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolMark(symbol, 14, colour));
    row->addWidget(RunStyle::label(text, font, colour));
    row->addStretch();
    return box;
}

}  // namespace

TurnView::TurnView(const Run& turn, const Agent& agent, QWidget* parent) : QWidget(parent), m_turn(turn), m_agent(agent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* questionRow = new QHBoxLayout;
    questionRow->addSpacing(60);
    questionRow->addStretch();
    m_questionSlot = new QVBoxLayout;
    questionRow->addLayout(m_questionSlot);
    column->addLayout(questionRow);

    auto* replyRow = new QHBoxLayout;
    replyRow->setSpacing(10);
    auto* icon = new SymbolMark(agent.icon.isEmpty() ? QStringLiteral("person.fill") : agent.icon, 16, ToneColor::secondary());
    icon->setContentsMargins(2, 0, 2, 0);
    replyRow->addWidget(icon, 0, Qt::AlignTop);
    replyRow->addSpacing(4);  // the symbol sits in a column 20 wide
    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    m_steps = new StepList(turn);
    side->addWidget(m_steps);
    m_replySlot = new QVBoxLayout;
    side->addLayout(m_replySlot);
    replyRow->addLayout(side, 1);
    column->addLayout(replyRow);
    // Must come last: setTurn uses m_steps and, through rebuild, both slots. m_shown is still
    // empty here, so the first call is sure to build the content.
    setTurn(turn);
}

void TurnView::setTurn(const Run& turn)
{
    m_turn = turn;
    // The run and the step list are updated before the comparison, so they take the new run even
    // when the rest stays as it is. Equal snapshots leave the question and reply widgets alone,
    // and with them any text the reader has selected.
    m_steps->setRun(turn);
    const RunSnapshot run = RunSnapshot::of(turn);
    if (m_shown == run) return;
    m_shown = run;
    rebuild(run);
}

int TurnView::bubbleRoom() const
{
    // The question row keeps 60 points clear on its left.
    return width() > 60 ? width() - 60 : 0;
}

void TurnView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // m_bubble is a QPointer, so it turns null by itself when rebuild deletes the question that
    // holds the bubble.
    if (m_bubble) m_bubble->setRoom(bubbleRoom());
}

void TurnView::openImage() const
{
    if (const auto image = m_turn.image()) Workspace::shared().openFile(*image);
}

void TurnView::showFiles() const { Workspace::shared().reveal(m_turn.dir()); }

// Deleting a widget also takes it out of its layout, so each slot holds one widget at a time. The
// buttons and the picture live in these widgets, so a click handler of theirs must not lead
// straight here: it would delete the sender during its own event.
void TurnView::rebuild(const RunSnapshot& run)
{
    delete m_question;
    m_question = question(run);
    m_questionSlot->addWidget(m_question);
    delete m_reply;
    m_reply = replyBlock(run);
    m_replySlot->addWidget(m_reply);
}

QWidget* TurnView::question(const RunSnapshot& run)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (run.image) {
        // Read as every run file is, so a pipe put there meanwhile cannot hang the window.
        const auto bytes = Files::contents(*run.image);
        // A file that can't be read or decoded gives a null image, and the question is then shown
        // without a picture.
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        if (!image.isNull()) column->addWidget(new Picture(image, [this] { openImage(); }, box), 0, Qt::AlignRight);
    }
    auto* bubble = new Bubble(run.run.question, box);
    bubble->setObjectName(QStringLiteral("question"));
    m_bubble = bubble;
    // A rebuild need not bring a resize with it, so the new bubble gets its room at once.
    // Otherwise it would stay at 0 and ask for the full width of its longest line.
    bubble->setRoom(bubbleRoom());
    column->addWidget(bubble, 0, Qt::AlignRight);
    if (const auto caption = RunTexts::questionCaption(run)) {
        auto* line = RunStyle::label(*caption, RunStyle::scaled(font(), 0.78), RunStyle::tertiary());
        line->setObjectName(QStringLiteral("caption"));
        column->addWidget(line, 0, Qt::AlignRight);
    }
    return box;
}

// Returns a box in every case, so m_reply is never null after a rebuild; for Nothing the box is
// simply empty. The Result case dereferences run.result, so replyOf may answer Result only when
// there is one.
QWidget* TurnView::replyBlock(const RunSnapshot& run)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QFont caption = RunStyle::caption(font());
    switch (RunTexts::replyOf(run)) {
    case RunTexts::Reply::Result: {
        auto* reply = new MarkdownView(*run.result);
        reply->setSourceFile(run.run.file(QStringLiteral("result.md")));
        column->addWidget(reply);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new SpeakButton(run.run.id, *run.result));
        if (const auto model = RunTexts::modelCaption(run)) row->addWidget(RunStyle::label(*model, caption, RunStyle::tertiary()));
        row->addStretch();
        column->addLayout(row);
        break;
    }
    case RunTexts::Reply::Nothing:
        break;
    case RunTexts::Reply::Working: {
        column->addWidget(RunStyle::busy(QStringLiteral("Working…"), font()));
        break;
    }
    case RunTexts::Reply::Interrupted:
        column->addWidget(iconLabel(QStringLiteral("hand.raised"), QStringLiteral("Interrupted"), caption,
                                    ToneColor::secondary()));
        break;
    case RunTexts::Reply::Failed: {
        column->addWidget(iconLabel(QStringLiteral("exclamationmark.triangle"), RunTexts::failureTitle(run.run.status),
                                    font(), RunStyle::red()));
        // The error text is optional; the title above and the files link below are shown with or
        // without it.
        if (run.errorText) {
            auto* error = RunStyle::label(*run.errorText, RunStyle::mono(font()));
            error->setWordWrap(true);
            error->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(error);
        }
        auto* files = new LinkButton(QStringLiteral("Show files"), LinkButton::Ink::link);
        files->setFont(caption);
        connect(files, &QAbstractButton::clicked, this, &TurnView::showFiles);
        column->addWidget(files, 0, Qt::AlignLeft);
        break;
    }
    }
    return box;
}
