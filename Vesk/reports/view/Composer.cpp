/*
 * Lays out the message field, microphone, send button, screenshot row and notice, and ties them to
 * a ComposerModel. User actions go to the model, and its changed signal brings follow(), which
 * copies the model's state back into the widgets. The m_syncing flag keeps the two directions from
 * answering each other while text is passed on. The field's height is worked out again after each
 * text change and resize.
 */
#include "reports/view/Composer.h"

#include "app/Palette.h"
#include "reports/ChatTexts.h"
#include "reports/view/RunStyle.h"
#include "ui/RoundedPicture.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The field grows with its text up to this many lines.
constexpr int maxLines = 8;

// The microphone: held, not clicked. The press and the release are the
// gesture's start and end wherever the pointer goes in between.
class HoldButton final : public QToolButton {
public:
    HoldButton(ComposerModel& model, QWidget* parent) : QToolButton(parent), m_model(model)
    {
        setAutoRaise(true);
        setFixedSize(26, 26);
        setIconSize(QSize(18, 18));
        setCursor(Qt::PointingHandCursor);
        setToolTip(ChatTexts::holdToTalk());
        setAccessibleName(QStringLiteral("Hold to talk"));
    }

protected:
    // From the keyboard, Space is held as the button is.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Space) return QToolButton::keyPressEvent(event);
        // A held key keeps sending press and release pairs marked as auto-repeat. Ignoring them
        // here and in the release handler makes one long hold count as one press and one release.
        if (!event->isAutoRepeat()) {
            setDown(true);
            m_model.pressMic();
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Space) return QToolButton::keyReleaseEvent(event);
        if (!event->isAutoRepeat()) {
            setDown(false);
            m_model.releaseMic();
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return QToolButton::mousePressEvent(event);
        // The base handler is not called for the left button, so the pressed look is set by hand
        // and no click is emitted.
        setDown(true);
        m_model.pressMic();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Tests buttons(), the set held down, because a move event has no single button of its
        // own.
        if (event->buttons() & Qt::LeftButton) m_model.moveMic();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return QToolButton::mouseReleaseEvent(event);
        setDown(false);
        m_model.releaseMic();
    }

private:
    ComposerModel& m_model;
};

// The text field's rounded border, in the field colours of the appearance.
class FieldBox final : public QWidget {
public:
    explicit FieldBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette::Tone tone = Palette::tone(palette());
        p.setPen(QPen(Palette::edge(tone), 1));
        p.setBrush(isEnabled() ? Palette::field(tone) : Palette::fill(tone));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// The picture fitted into 120 by 70 with corners of radius 6.
QPixmap thumbnail(const QImage& image, qreal ratio)
{
    // Bounding the box by the picture's own size means that small pictures are never enlarged: 60
    // by 40 stays as it is, while 1920 by 1080 becomes 120 by 67. The pixels are then multiplied
    // by the screen ratio, so at ratio 2 the latter is drawn from about 240 by 134 pixels and
    // stays sharp.
    const QSize fitted = image.size().scaled(QSize(120, 70).boundedTo(image.size()), Qt::KeepAspectRatio);
    return RoundedPicture::of(image.scaled(fitted * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation), 6, ratio);
}

}  // namespace

Composer::Composer(Voice& voice, ComposerModel::Binding message, QWidget* parent)
    : QWidget(parent), m_model(new ComposerModel(voice, std::move(message), this))
{
    setObjectName(QStringLiteral("composer"));
    // Never grows taller than its size hint, which leaves spare height to the widgets around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(6);

    m_shotRow = new QWidget(this);
    m_shotRow->setObjectName(QStringLiteral("screenshot"));
    auto* shot = new QHBoxLayout(m_shotRow);
    shot->setContentsMargins(0, 0, 0, 0);
    shot->setSpacing(6);
    m_shotRow->hide();
    m_picture = new QLabel(m_shotRow);
    auto* drop = new QToolButton(m_shotRow);
    drop->setAutoRaise(true);
    drop->setIconSize(QSize(16, 16));
    drop->setToolTip(QStringLiteral("Remove the screenshot"));
    drop->setAccessibleName(QStringLiteral("Remove the screenshot"));
    m_drop = drop;
    connect(m_drop, &QAbstractButton::clicked, this, [this] { m_model->dropImage(); });
    shot->addWidget(m_picture);
    shot->addWidget(m_drop);
    shot->addWidget(new SecondaryLabel(ChatTexts::screenshotCaption(), m_shotRow), 1);
    stack->addWidget(m_shotRow);

    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    m_mic = new HoldButton(*m_model, this);
    m_mic->setObjectName(QStringLiteral("mic"));
    auto* box = new FieldBox(this);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(4, 2, 4, 2);
    m_field = new QPlainTextEdit(box);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setAccessibleName(QStringLiteral("Message"));  // its placeholder changes and is no name
    m_field->setFrameShape(QFrame::NoFrame);
    // The field's own background is cleared so that the fill and border painted by FieldBox show
    // through.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    m_field->viewport()->setAutoFillBackground(false);
    boxRow->addWidget(m_field);
    // Tab moves on to the next control instead of typing a tab character.
    m_field->setTabChangesFocus(true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->document()->setDocumentMargin(3);
    // Lets eventFilter() see Return before the field turns it into a new line.
    m_field->installEventFilter(this);
    auto* send = new QToolButton(this);
    send->setObjectName(QStringLiteral("send"));
    send->setAutoRaise(true);
    send->setIconSize(QSize(24, 24));
    send->setToolTip(ChatTexts::sendHelp());
    send->setAccessibleName(QStringLiteral("Send"));
    m_send = send;
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_model->submit(); });
    input->addWidget(m_mic, 0, Qt::AlignBottom);
    input->addWidget(box, 1);
    input->addWidget(m_send, 0, Qt::AlignBottom);
    stack->addLayout(input);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true);
    m_notice->setFont(RunStyle::caption(font()));
    ToneColor::follow(m_notice, RunStyle::red());
    stack->addWidget(m_notice);
    fitField();

    // The height is fitted before the flag is tested, since text set by follow() needs it as much
    // as typed text. Only typed text goes on to the model. With the flag raised, a changed signal
    // sent during setMessage() makes follow() leave the field alone, so the cursor stays where the
    // user is typing.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        fitField();
        if (m_syncing) return;
        m_syncing = true;
        m_model->setMessage(m_field->toPlainText());
        m_syncing = false;
    });
    connect(m_model, &ComposerModel::changed, this, &Composer::follow);
    // The first call fills the widgets from the model's starting state.
    follow();
}

void Composer::follow()
{
    const QString message = m_model->message();
    // Replacing the text resets the cursor and the undo history, so it happens only when the text
    // really differs. The flag stops the resulting textChanged from sending the same message back.
    if (!m_syncing && m_field->toPlainText() != message) {
        m_syncing = true;
        m_field->setPlainText(message);
        m_field->moveCursor(QTextCursor::End);
        m_syncing = false;
    }
    m_field->setPlaceholderText(m_model->prompt());
    m_field->parentWidget()->setEnabled(!m_model->busy());  // the box greys with it

    // The symbols are drawn again only when the microphone or the appearance changes, not at every keystroke.
    const Palette::Tone tone = Palette::tone(palette());
    const bool listening = m_model->listening();
    // Gathers what the icons depend on; an equal value means they can stay.
    const Look look{listening, tone == Palette::Tone::dark, palette().color(QPalette::Highlight).rgba()};
    if (look != m_look) {
        m_look = look;
        m_mic->setIcon(Symbols::icon(listening ? QStringLiteral("mic.fill") : QStringLiteral("mic"),
                                     listening ? Palette::system(Palette::System::red, tone) : Palette::secondary(tone), 18));
        m_send->setIcon(Symbols::icon(QStringLiteral("arrow.up.circle.fill"), palette().color(QPalette::Highlight), 24));
        m_drop->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), Palette::secondary(tone), 16));
    }
    m_send->setEnabled(m_model->canSend());
    showPicture();

    const QString notice = m_model->notice();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

// Runs on every follow(), so the bytes are compared with those last shown and the picture is
// decoded only when they change.
void Composer::showPicture()
{
    const std::optional<QByteArray>& image = m_model->image();
    if (image == m_shownImage) return;
    m_shownImage = image;
    // Data that does not decode still goes with the message, but shows no row.
    QImage picture;
    // With no image, or with data that fails to decode, the picture stays null and the row is
    // hidden.
    if (image) picture.loadFromData(*image);
    m_shotRow->setVisible(!picture.isNull());
    if (!picture.isNull()) m_picture->setPixmap(thumbnail(picture, devicePixelRatioF()));
}

// Sets the field's height from an estimated line count. Each paragraph counts as its text width
// divided by the usable width, rounded up: at 200 wide, a paragraph of 450 gives 3 lines. An empty
// paragraph has no width but still counts as 1.
void Composer::fitField()
{
    const QFontMetricsF metrics(m_field->font());
    // The floor of 40 keeps the divisor positive while the field has not yet been given a real
    // width.
    const qreal width = std::max(40, m_field->viewport()->width() - 2 * int(m_field->document()->documentMargin()));
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, int(std::ceil(metrics.horizontalAdvance(block.text()) / width)));
    // Past eight lines the field scrolls.
    m_field->setVerticalScrollBarPolicy(lines > maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Clamped only after the scroll bar was chosen, because that choice needs the full count.
    lines = std::clamp(lines, 1, maxLines);
    const QMargins around = m_field->contentsMargins();
    const int height = int(std::ceil(lines * metrics.lineSpacing() + 2 * m_field->document()->documentMargin()))
        + around.top() + around.bottom() + 2;
    // Setting a height can cause another resize, which calls this method again; the test ends that
    // round once the height fits.
    if (m_field->height() != height) m_field->setFixedHeight(height);
}

bool Composer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The model decides what Return does, given whether Shift or Alt is held. Returning
            // true keeps the key from the field.
            m_model->returnKey(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Composer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The tone and highlight colour are part of Look, so follow() redraws the icons when either
    // has changed.
    if (event->type() == QEvent::PaletteChange) follow();
}

void Composer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes how many lines the same text takes.
    fitField();
}
