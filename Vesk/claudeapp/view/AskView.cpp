/*
 * Builds and runs the ask box. AskView lays out its parts once, and refresh() then shows, hides
 * and fills them by the phase of the AskState; KeyPanel holds that view in a top-level window,
 * places it and takes it down. Presses and keys go out to AskPanel's functions, and their effect
 * comes back through the state's changed signal, which first refreshes the view and then refits
 * the window.
 */
#include "claudeapp/view/AskView.h"

#include "app/Mirel.h"
#include "app/Navigation.h"
#include "claudeapp/Highlighter.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/OverlayWindow.h"
#include "ui/ClampedLabel.h"
#include "ui/FloatingWindow.h"
#include "ui/MarkdownView.h"
#include "ui/Symbols.h"
#include "ui/ThinkingDots.h"
#include "base/Owner.h"
#include "voice/Voice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// refresh() takes this twice from the box's width to measure the answer, so it must stay equal to
// the column's side margins.
constexpr int kPad = 12;
constexpr int kRadius = 14;
constexpr int kAnswerMost = 300;
constexpr int kAnswerInset = 6;

// Scales the capture to fit 56 by 40 points in device pixels: at ratio 2 the box is 112 by 80, and
// a 1600 by 900 picture becomes 112 by 63. Data that does not load as PNG gives a null pixmap, for
// which the constructor hides the label.
QPixmap thumbnail(const QByteArray& png, qreal ratio)
{
    QImage image;
    if (!image.loadFromData(png, "PNG")) return {};
    const QSize box(56, 40);
    QImage scaled = image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap out(scaled.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), scaled.size()), 6 * ratio, 6 * ratio);
    p.setClipPath(clip);
    p.drawImage(0, 0, scaled);
    p.end();
    // Set after drawing, because the clip and the image above are measured in raw pixels; a
    // painter opened on a pixmap with a ratio would scale them once more.
    out.setDevicePixelRatio(ratio);
    return out;
}

QPushButton* link(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() - 1);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    return b;
}

// Null while there is no Voice; callers take that as neither listening nor speaking.
Voice* voiceIfMade() { return Owner::current().find<Voice>(); }

// The box's window: without a title bar, above the others, yet able to take the
// keyboard so the question field gets the typing.
class KeyPanel final : public AskPanel::Box {
public:
    explicit KeyPanel(AskState& state)
    {
        m_view = new AskView(state);
        m_view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_view->setWindowTitle(QStringLiteral("Ask about the capture"));
        m_view->setAttribute(Qt::WA_TranslucentBackground);
        // Keeps this window out of Qt's count of windows whose closing ends the program.
        m_view->setAttribute(Qt::WA_QuitOnClose, false);
        // Connected after the AskView constructor has connected refresh(), and Qt calls slots in
        // the order of connection, so fit() measures content that is already up to date.
        QObject::connect(&state, &AskState::changed, m_view, [this] { fit(m_anchor); });
    }
    ~KeyPanel() override { orderOut(); }
    // Places the box with its top-left corner at `anchor`, given with y growing upwards, and
    // remembers it for later refits. With a first screen from 0 to 1080, an anchor y of 300 puts
    // the window's top at 780. The top stays there when the content grows, so the box extends
    // downwards.
    void fit(const QPointF& anchor) override
    {
        m_anchor = anchor;
        if (!m_view) return;
        const QSize size = m_view->fittedSize();
        const QList<QScreen*> screens = QGuiApplication::screens();
        const QRect first = screens.isEmpty() ? QRect() : screens.first()->geometry();
        const int bottom = first.y() + first.height();
        m_view->setGeometry(int(anchor.x()), int(bottom - anchor.y()), size.width(), size.height());
        m_view->update();
    }
    void present() override
    {
        if (!m_view) return;
        FloatingWindow::keepShaped(m_view);
        // Above the dock, which floats at the same level and raises itself as it follows
        // Claude or floats again: the window manager keeps a transient over its owner.
        const Overlay* overlay = Overlay::current();
        if (auto* dock = overlay ? dynamic_cast<OverlayWindow*>(overlay->panel()) : nullptr) {
            // Asking for the ids forces both native windows into being; until then windowHandle()
            // can be null and there would be nothing to link. This comes before show() so the
            // window appears with its owner already set.
            dock->winId();
            m_view->winId();
            if (QWindow* w = m_view->windowHandle()) w->setTransientParent(dock->windowHandle());
        }
        m_view->show();
        m_view->raise();
        m_view->activateWindow();
        m_view->field()->setFocus();
    }
    void orderOut() override
    {
        if (!m_view) return;
        m_view->hide();
        // Deletion waits for the event loop, so a handler of the view that is still running can
        // finish. Clearing the pointer at once turns later calls of fit(), present() and
        // orderOut() into no-ops, including the one from the destructor.
        m_view->deleteLater();
        m_view.clear();
    }

private:
    QPointer<AskView> m_view;
    QPointF m_anchor;
};

}  // namespace

AskView::AskView(AskState& state, QWidget* parent) : QWidget(parent), m_state(&state)
{
    // As wide as the box always is; its height follows the text at that width.
    setFixedWidth(int(AskPanel::kWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPad, kPad, kPad, kPad);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    top->setAlignment(Qt::AlignTop);
    m_thumb = new QLabel(this);
    const QPixmap thumb = thumbnail(state.png(), devicePixelRatioF());
    m_thumb->setPixmap(thumb);
    m_thumb->setVisible(!thumb.isNull());
    top->addWidget(m_thumb, 0, Qt::AlignTop);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    // Lets eventFilter() see Escape before the field does.
    m_field->installEventFilter(this);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited fires for the user's typing but not for setText(), so the text refresh() writes
    // into the field is not sent back to the state.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_state) m_state->setQuestion(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [] { AskPanel::send(); });
    top->addWidget(m_field, 1, Qt::AlignTop);
    m_mic = new QLabel(this);
    m_mic->setPixmap(Symbols::icon(QStringLiteral("mic.fill"), QColor(255, 59, 48), 14).pixmap(14, 14));
    top->addWidget(m_mic, 0, Qt::AlignTop);
    m_question = new ClampedLabel(2, QString(), this);
    QFont qf = m_question->font();
    qf.setWeight(QFont::Medium);
    m_question->setFont(qf);
    top->addWidget(m_question, 1, Qt::AlignTop);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText), 16));
    connect(close, &QToolButton::clicked, this, [] { AskPanel::close(); });
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    m_hint = new QLabel(hint(Mirel::name()), this);
    QFont small = m_hint->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    m_hint->setFont(small);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_hint);

    m_thinking = new QWidget(this);
    auto* thinkingRow = new QHBoxLayout(m_thinking);
    thinkingRow->setContentsMargins(0, 0, 0, 0);
    thinkingRow->setSpacing(6);
    thinkingRow->addStretch();
    thinkingRow->addWidget(new ThinkingDots(m_thinking));
    auto* thinkingText = new QLabel(QStringLiteral("Thinking…"), m_thinking);
    thinkingText->setForegroundRole(QPalette::PlaceholderText);
    thinkingRow->addWidget(thinkingText);
    thinkingRow->addStretch();
    column->addWidget(m_thinking);

    // The answer wraps at the width the scroll area shows, 6 points short of its
    // trailing edge.
    auto* sheet = new QWidget;
    auto* inset = new QVBoxLayout(sheet);
    inset->setContentsMargins(0, 0, kAnswerInset, 0);
    m_answer = new MarkdownView();
    inset->addWidget(m_answer);
    sheet->setAutoFillBackground(false);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(sheet);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the keyboard, not a filler around them
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_answer->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    m_actions = new QWidget(this);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QPushButton* open = link(QStringLiteral("Open in Chat"), m_actions);
    connect(open, &QPushButton::clicked, this, [] {
        Navigation::shared().showInHub(QStringLiteral("chat"));
        AskPanel::close();
    });
    QPushButton* copy = link(QStringLiteral("Copy answer"), m_actions);
    connect(copy, &QPushButton::clicked, this, [] { AskPanel::copyAnswer(); });
    QPushButton* paste = link(QStringLiteral("Paste capture"), m_actions);
    paste->setToolTip(QStringLiteral("Send the picture the usual way (Settings → Send to)"));
    connect(paste, &QPushButton::clicked, this, [] { AskPanel::pasteCapture(); });
    m_speak = link(QStringLiteral("Read aloud"), m_actions);
    connect(m_speak, &QPushButton::clicked, this, [this] {
        Voice* voice = voiceIfMade();
        // Stops only when the voice is reading this very run; while it reads another one, or
        // nothing, the press starts this answer.
        if (m_state && m_state->runID && voice && voice->speakingID() == *m_state->runID) AskPanel::stopReading();
        else AskPanel::readAloud();
        // If no Voice existed when the view was built, its signals were not connected, so the
        // caption is updated here.
        refresh();
    });
    for (QPushButton* b : {open, copy, paste, m_speak}) row->addWidget(b);
    row->addStretch();
    column->addWidget(m_actions);

    connect(&state, &AskState::changed, this, &AskView::refresh);
    // The box that opens listening follows the dictation from the start.
    Voice* voice = Highlighter::shared().askWithVoice() ? &Voice::shared() : voiceIfMade();
    if (voice) {
        connect(voice, &Voice::listeningChanged, this, &AskView::refresh);
        connect(voice, &Voice::speakingIDChanged, this, &AskView::refresh);
    }
    // Puts the parts into the state's present phase, since no signal has come yet.
    refresh();
}

QString AskView::placeholder(bool listening)
{
    return listening ? QStringLiteral("Listening… (or type)") : QStringLiteral("Ask about this…");
}

QString AskView::hint(const QString& assistant)
{
    return QStringLiteral("Enter asks ") + assistant + QStringLiteral(" · Esc sends the capture instead");
}

// A failed run has text to show but is not offered for reading.
bool AskView::offersSpeech(AskState::Phase phase, bool hasRun) { return phase == AskState::Phase::answered && hasRun; }

void AskView::refresh()
{
    if (!m_state) return;
    const AskState::Phase phase = m_state->phase();
    const bool asking = phase == AskState::Phase::asking;
    Voice* voice = voiceIfMade();
    const bool listening = voice && voice->listening();
    m_field->setVisible(asking);
    // Written only when it differs, as setText() moves the cursor to the end: typing in the middle
    // of a question comes back through changed and would otherwise lose its place.
    if (m_field->text() != m_state->question()) m_field->setText(m_state->question());
    m_field->setPlaceholderText(placeholder(listening));
    m_mic->setVisible(asking && listening);
    m_question->setVisible(!asking);
    m_question->setFullText(m_state->question());
    m_hint->setVisible(asking);
    m_thinking->setVisible(phase == AskState::Phase::thinking);
    // A failure shares the answer's area and actions, with its text also taken from answer().
    const bool done = phase == AskState::Phase::answered || phase == AskState::Phase::failed;
    m_scroll->setVisible(done);
    m_actions->setVisible(done);
    if (done) {
        m_answer->setText(m_state->answer());
        // The height the answer needs at the box's width; past the most, it scrolls
        // and the scroll bar takes its width from the text's.
        const int room = int(AskPanel::kWidth) - 2 * kPad;
        // The text loses the inset as well as the padding. A height of 450 is cut to 300 and
        // scrolls; exactly 300 still shows whole, without a bar.
        int h = m_answer->heightForWidth(room - kAnswerInset);
        if (h > kAnswerMost) {
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            h = kAnswerMost;
        } else {
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        // A measured height can be 0 or negative when there is nothing to lay out, so at least 1
        // is set.
        m_scroll->setFixedHeight(std::max(h, 1));
    }
    // True only when runID holds a value, which the caption below relies on when it dereferences
    // it.
    const bool speech = offersSpeech(phase, m_state->runID.has_value());
    m_speak->setVisible(speech);
    if (speech)
        m_speak->setText(voice && voice->speakingID() == *m_state->runID ? QStringLiteral("Stop")
                                                                          : QStringLiteral("Read aloud"));
    // Comes last, as the size depends on which parts are visible and on the answer's height.
    resize(fittedSize());
}

QSize AskView::fittedSize() const
{
    const int w = int(AskPanel::kWidth);
    QLayout* l = layout();
    if (!l) return QSize(w, height());
    // Showing or hiding a part only marks the layout as outdated until the event loop runs;
    // activating it now makes the measurement below count the current parts.
    l->activate();
    // Wrapped text has a height only for a given width, so the plain size hint serves just when no
    // part depends on width.
    return QSize(w, l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height());
}

bool AskView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        AskPanel::escape();
        // Consumes the key, so neither the field nor its parents handle Escape again.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AskView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-point inset centres the 1-point edge on whole pixels and keeps it inside the
    // widget. Outside the rounded corners nothing is painted, which relies on the translucent
    // background KeyPanel sets.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.97);
    p.fillPath(shape, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12);
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);
}

AskPanel::BoxMaker AskView::maker()
{
    // Captures nothing, so each call makes a separate window and view for the state it is given.
    return [](AskState& state) -> std::unique_ptr<AskPanel::Box> { return std::make_unique<KeyPanel>(state); };
}
