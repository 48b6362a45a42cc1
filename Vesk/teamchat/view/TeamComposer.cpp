/*
 * Draws the message box of a chat and turns typing, picks, drops, emoji and speech into changes of
 * the shared TeamChatState. Data runs in a loop: an action writes the draft, attachment, quote or
 * emoji flag to the state, its typedChanged signal calls follow(), and follow() brings the widgets
 * into line. Typed text takes the same path, with m_syncing keeping the field from being rewritten
 * under the caret. Sending, mention matching and file reading are left to Composing, and listening
 * to Voice. The small classes at the top paint themselves from the palette at each repaint, so
 * they hold no colours that could go stale.
 */
#include "teamchat/view/TeamComposer.h"

#include "app/Palette.h"
#include "base/Log.h"
#include "platform/Defaults.h"
#include "platform/Microphone.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/EmojiPicker.h"
#include "teamchat/view/RowPaint.h"
#include "ui/ClosureMenuItem.h"
#include "ui/PaletteFollow.h"
#include "ui/Panel.h"
#include "ui/Popover.h"
#include "ui/RoundedPicture.h"
#include "ui/Symbols.h"
#include "teamchat/view/TeamAvatarView.h"
#include "voice/Voice.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tallest the field grows, in lines. A longer draft scrolls inside it, since the vertical
// scroll bar is set to appear as needed.
constexpr int maxLines = 8;

// A round button: a filled circle with a symbol, colours chosen when drawn.
class RoundButton : public QAbstractButton {
public:
    // Worked out anew at each paint, so a button can change its face with outside state. The owner
    // must then call update(), as follow() does for the microphone.
    struct Look {
        QColor fill;
        QString symbol;
        QColor colour;
        qreal symbolSize;
    };
    RoundButton(int size, std::function<Look(const QPalette&)> look, QWidget* parent)
        : QAbstractButton(parent), m_look(std::move(look))
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Look look = m_look(palette());
        p.setPen(Qt::NoPen);
        p.setBrush(look.fill);
        p.drawEllipse(QRectF(rect()));
        // Centres the symbol's square: in a 34 pixel button a symbol of 15 starts 9.5 pixels in
        // from the left and the top.
        const qreal s = look.symbolSize;
        Symbols::paint(&p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), look.symbol, look.colour);
    }

private:
    std::function<Look(const QPalette&)> m_look;
};

// A rounded card with an optional hairline.
class Card : public QWidget {
public:
    Card(qreal radius, std::function<QColor(const QPalette&)> fill, bool hairline, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_hairline(hairline)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The half pixel inset keeps the hairline, which is stroked along the middle of the
        // outline, inside the widget. A card 100 wide is painted from 0.5 to 99.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        Panel::paint(p, r, m_radius, m_fill(palette()),
                     m_hairline ? QPen(RowPaint::faded(Palette::edge(Palette::tone(palette())), 0.6), 0.5) : QPen(Qt::NoPen));
    }

private:
    qreal m_radius;
    std::function<QColor(const QPalette&)> m_fill;
    bool m_hairline;
};

// The text box: takes dropped files without highlighting.
class DropBox : public Card {
public:
    DropBox(TeamChatState& state, QWidget* parent)
        : Card(18, [](const QPalette& p) { return Palette::field(Palette::tone(p)); }, true, parent), m_state(state)
    {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Any drag with URLs is let in here; whether a file can really be used is decided at the
        // drop, where the files are looked at.
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // The drop is accepted only if something took it, so the drag's source isn't told that a
        // refused file was received.
        if (TeamComposer::drop(event->mimeData(), m_state)) event->acceptProposedAction();
    }

private:
    TeamChatState& m_state;
};

// A small key name on a faint tag.
class KeyHint : public QWidget {
public:
    KeyHint(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        const QFontMetrics m(RowPaint::font(11));
        // Leaves 5 pixels on each side of the text and 1 above and below: a text 30 wide and 14
        // high gets a tag of 40 by 16.
        setFixedSize(m.horizontalAdvance(text) + 10, m.height() + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fg = Palette::secondary(Palette::tone(palette()));
        Panel::paint(p, QRectF(rect()), 5, RowPaint::faded(fg, 0.18));
        p.setPen(fg);
        p.setFont(RowPaint::font(11));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

QColor quaternary(const QPalette& p) { return RowPaint::faded(Palette::secondary(Palette::tone(p)), 0.18); }

}  // namespace

// Builds the rows from top to bottom, then connects the signals, and calls follow() and fitField()
// last. follow() touches nearly every part made here through plain pointers that have no value
// until they are set, so it must not run earlier.
TeamComposer::TeamComposer(AgentStore& store, TeamChatState& state, Voice& voice, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_voice(voice)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 10, 14, 10);
    stack->setSpacing(6);

    // The mention list, indented to line up with the text field.
    m_mentions = new Card(12, [](const QPalette& p) { return Palette::fill(Palette::tone(p)); }, true, this);
    m_mentionRows = new QVBoxLayout(m_mentions);
    m_mentionRows->setContentsMargins(4, 4, 4, 4);
    m_mentionRows->setSpacing(0);
    auto* mentionIndent = new QHBoxLayout;
    // 42 is the attach button's 34 plus the input row's spacing of 8. Change either one and this
    // indent, and the quote bar's below, must change with it.
    mentionIndent->setContentsMargins(42, 0, 0, 0);
    mentionIndent->addWidget(m_mentions);
    stack->addLayout(mentionIndent);

    // The attachment chip.
    m_chip = new Card(12, [](const QPalette& p) { return RowPaint::faded(quaternary(p), 0.5); }, false, this);
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(8, 6, 8, 6);
    chipRow->setSpacing(10);
    m_chipPicture = new QLabel(m_chip);
    m_chipPicture->setFixedSize(44, 44);
    m_chipPicture->setAlignment(Qt::AlignCenter);
    auto* chipText = new QVBoxLayout;
    chipText->setSpacing(1);
    m_chipName = new QLabel(m_chip);
    m_chipCaption = new QLabel(m_chip);
    m_chipCaption->setFont(RowPaint::font(12));
    PaletteFollow::secondary(m_chipCaption);
    chipText->addWidget(m_chipName);
    chipText->addWidget(m_chipCaption);
    auto* chipRemove = new QToolButton(m_chip);
    chipRemove->setAutoRaise(true);
    chipRemove->setToolTip(QStringLiteral("Remove"));
    chipRemove->setAccessibleName(QStringLiteral("Remove the attachment"));
    PaletteFollow::icon(chipRemove, QStringLiteral("xmark.circle.fill"), 16);
    // The chip isn't hidden here: clearing the attachment in the state is enough, and follow()
    // hides it.
    connect(chipRemove, &QToolButton::clicked, this, [this] { m_state.setAttachment(std::nullopt); });
    chipRow->addWidget(m_chipPicture);
    chipRow->addLayout(chipText, 1);
    chipRow->addWidget(chipRemove);
    stack->addWidget(m_chip);

    // The quote bar.
    m_quote = new Card(12, [](const QPalette& p) { return RowPaint::faded(quaternary(p), 0.5); }, false, this);
    auto* quoteRow = new QHBoxLayout(m_quote);
    quoteRow->setContentsMargins(10, 6, 8, 6);
    quoteRow->setSpacing(8);
    m_quoteSymbol = new QLabel(m_quote);
    auto* accentBar = new Card(1.5, [](const QPalette& p) { return p.color(QPalette::Highlight); }, false, m_quote);
    accentBar->setFixedSize(3, 32);
    auto* quoteText = new QVBoxLayout;
    quoteText->setSpacing(1);
    m_quoteTitle = new QLabel(m_quote);
    m_quoteTitle->setFont(RowPaint::font(12, QFont::DemiBold));
    m_quoteText = new QLabel(m_quote);
    m_quoteText->setFont(RowPaint::font(12));
    // A label without word wrap asks for the full width of its text as its minimum. This small
    // minimum lets a long quote be cut off instead of widening the window; the tooltip set in
    // follow() has the whole line.
    m_quoteText->setMinimumWidth(10);
    PaletteFollow::secondary(m_quoteText);
    // A style sheet holds the colour as fixed text, so it has to be written again when the palette
    // changes.
    PaletteFollow::follow(m_quote, [this] {
        const QColor accent = palette().color(QPalette::Highlight);
        m_quoteTitle->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    });
    quoteText->addWidget(m_quoteTitle);
    quoteText->addWidget(m_quoteText);
    auto* unquote = new QToolButton(m_quote);
    unquote->setAutoRaise(true);
    unquote->setToolTip(QStringLiteral("Don't quote it"));
    unquote->setAccessibleName(QStringLiteral("Don't quote it"));
    PaletteFollow::icon(unquote, QStringLiteral("xmark.circle.fill"), 16);
    // Reads m_chat at the click, so it drops the quote of the chat shown then, not of the one
    // shown when the button was made.
    connect(unquote, &QToolButton::clicked, this, [this] { m_state.setQuote(m_chat, std::nullopt); });
    quoteRow->addWidget(m_quoteSymbol);
    quoteRow->addWidget(accentBar);
    quoteRow->addLayout(quoteText, 1);
    quoteRow->addWidget(unquote);
    auto* quoteIndent = new QHBoxLayout;
    quoteIndent->setContentsMargins(42, 0, 0, 0);
    quoteIndent->addWidget(m_quote);
    stack->addLayout(quoteIndent);

    // The input row: attach menu, text box, send or microphone.
    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    m_attach = new QToolButton(this);
    m_attach->setFixedSize(34, 34);
    m_attach->setAutoRaise(true);
    m_attach->setPopupMode(QToolButton::InstantPopup);
    m_attach->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_attach->setToolTip(QStringLiteral("Attach a photo or a file"));
    m_attach->setAccessibleName(QStringLiteral("Attach"));
    PaletteFollow::icon(m_attach, QStringLiteral("paperclip"), 18);
    auto* attachMenu = new QMenu(m_attach);
    attachMenu->addAction(new ClosureMenuItem(QStringLiteral("Photo…"), QStringLiteral("photo"), [this] { pick(true); }, attachMenu));
    attachMenu->addAction(new ClosureMenuItem(QStringLiteral("File…"), QStringLiteral("doc"), [this] { pick(false); }, attachMenu));
    m_attach->setMenu(attachMenu);

    m_box = new DropBox(state, this);
    auto* boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(12, 6, 8, 6);
    boxRow->setSpacing(6);
    m_text = new QPlainTextEdit(m_box);
    m_text->setAccessibleName(QStringLiteral("Message"));
    m_text->setTabChangesFocus(true);  // Tab moves on, as from every other field; a picked mention takes it first
    m_text->setFrameShape(QFrame::NoFrame);
    // With a transparent base the rounded card behind the field shows through in place of a square
    // of the field's own background.
    QPalette clear = m_text->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(clear);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->document()->setDocumentMargin(2);
    m_text->setFont(RowPaint::font(14));
    // Lets eventFilter() see Return and Tab before the editor acts on them, and learn of a changed
    // width.
    m_text->installEventFilter(this);
    // The editor would otherwise take drops itself and insert them as text. Refusing them passes
    // the drag on to the DropBox around it.
    m_text->setAcceptDrops(false);
    auto* emoji = new QToolButton(m_box);
    emoji->setAutoRaise(true);
    emoji->setToolTip(QStringLiteral("Emoji"));
    emoji->setAccessibleName(QStringLiteral("Emoji"));
    PaletteFollow::icon(emoji, QStringLiteral("face.smiling"), 18);
    m_emoji = emoji;
    boxRow->addWidget(m_text, 1, Qt::AlignBottom);
    boxRow->addWidget(emoji, 0, Qt::AlignBottom);
    connect(m_emoji, &QAbstractButton::clicked, this, [this] { m_state.setEmojiOpen(!m_state.emojiOpen()); });

    m_send = new RoundButton(34, [](const QPalette& p) {
        return RoundButton::Look{p.color(QPalette::Highlight), QStringLiteral("arrow.up"), Qt::white, 15};
    }, this);
    connect(m_send, &QAbstractButton::clicked, this, [this] { submit(); });
    m_mic = new RoundButton(34, [this](const QPalette& p) {
        if (m_voice.listening()) return RoundButton::Look{QColor(0xff, 0x3b, 0x30), QStringLiteral("mic.fill"), Qt::white, 17};
        const QColor secondary = Palette::secondary(Palette::tone(p));
        return RoundButton::Look{RowPaint::faded(secondary, 0.12), QStringLiteral("mic"), secondary, 17};
    }, this);
    m_mic->setToolTip(QStringLiteral("Hold to talk, let go to send"));
    m_mic->setAccessibleName(QStringLiteral("Hold to talk"));
    // Press and release are followed separately, not as a click, because the listening lasts as
    // long as the button is held.
    connect(m_mic, &QAbstractButton::pressed, this, &TeamComposer::pressMic);
    connect(m_mic, &QAbstractButton::released, this, &TeamComposer::releaseMic);

    // Aligned to the bottom, the buttons stay beside the last line while the field grows upwards.
    input->addWidget(m_attach, 0, Qt::AlignBottom);
    input->addWidget(m_box, 1, Qt::AlignBottom);
    input->addWidget(m_send, 0, Qt::AlignBottom);
    input->addWidget(m_mic, 0, Qt::AlignBottom);
    stack->addLayout(input);

    // While m_syncing is set, the follow() that setDraft() brings about skips the field, so the
    // caret stays where the user is typing, but still refreshes the mentions and the send button.
    // It skips the resizing too, hence the fitField() here.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing) return;
        m_syncing = true;
        m_state.setDraft(m_chat, m_text->toPlainText());
        m_syncing = false;
        fitField();
    });
    // The one signal of the state that is followed here. A change of draft, attachment, quote or
    // emoji flag reaches the widgets through it.
    connect(&state, &TeamChatState::typedChanged, this, &TeamComposer::follow);
    connect(&voice, &Voice::listeningChanged, this, &TeamComposer::follow);
    connect(&voice, &Voice::heardChanged, this, &TeamComposer::heard);
    follow();
    fitField();
}

// Drafts and quotes are kept per chat in the state, so switching needs no saving: follow() loads
// the new chat's text. Setting the chat already shown does nothing and doesn't take the focus.
void TeamComposer::setChat(const ChatID& chat)
{
    if (chat == m_chat) return;
    m_chat = chat;
    follow();
    m_text->setFocus();
}

void TeamComposer::setBusy(bool busy)
{
    if (busy == m_busy) return;
    m_busy = busy;
    follow();
}

void TeamComposer::setPlaceholder(const QString& text)
{
    if (text == m_placeholder) return;
    m_placeholder = text;
    follow();
}

// follow() filters the new members by the draft and rebuilds the rows only if the result differs
// from what is shown.
void TeamComposer::setMembers(const QList<Composing::Member>& members)
{
    if (members == m_members) return;
    m_members = members;
    follow();
}

// Worked out from the current draft at each call, not read from the rows. An empty list means that
// the mention list is hidden and that Return sends.
QList<Composing::Member> TeamComposer::suggestions() const
{
    return Composing::suggestions(m_state.draft(m_chat), m_members);
}

// The draft belongs to the shown chat but the attachment to the whole state, so an attachment can
// make the send button appear in whichever chat is shown.
bool TeamComposer::canSend() const { return Composing::canSend(m_state.draft(m_chat), m_state.attachment()); }

// Changes just the draft; the field gets the new text, with the caret at its end, through
// follow().
void TeamComposer::pick(const QString& name)
{
    m_state.setDraft(m_chat, Composing::pick(m_state.draft(m_chat), name));
    m_text->setFocus();
}

// With nothing to send, the old notice stays and no signal goes out. Otherwise the notice is
// stored before the signal, so that a slot can read notice() for the reason of a refusal. A
// refusal also leaves the focus where it is.
Composing::SubmitResult TeamComposer::submit()
{
    const Composing::SubmitResult result = Composing::submit(m_chat, m_store, m_state);
    if (result.outcome == Composing::Submitted::nothing) return result;
    m_notice = result.notice;
    if (result.outcome != Composing::Submitted::refused) m_text->setFocus();
    Q_EMIT submitted(result.outcome);
    return result;
}

void TeamComposer::pick(bool images)
{
    const QString filter = images ? QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic)")
                                  : QStringLiteral("Text (*.txt *.text *.md *.json *.csv *.xml *.html *.htm *.c *.cc "
                                                   "*.cpp *.h *.hpp *.py *.js *.ts *.swift *.rs *.go *.java *.sh)");
    const QString path = QFileDialog::getOpenFileName(this, Composing::panelMessage(images, m_placeholder), QString(), filter);
    // An empty path means that the panel was cancelled. As with a file that can't be read below,
    // the present attachment is then kept.
    if (path.isEmpty()) return;
    // The panel follows the menu item, not the extension lists.
    const auto attachment = images ? Composing::readPicture(path) : Composing::readText(path);
    if (attachment) m_state.setAttachment(attachment);
}

bool TeamComposer::attach(const QString& path, TeamChatState& state) { return Composing::attach(path, state); }

bool TeamComposer::drop(const QMimeData* data, TeamChatState& state)
{
    // Missing data or a drag of plain text without URLs gives false before Composing is asked.
    return data && data->hasUrls() && Composing::drop(data->urls(), state);
}

// Brings the widgets into line with the state, the voice and what the thread has set. It runs on
// each keystroke, so costly or disruptive steps first compare with what is shown: the field's
// text, the mention rows and the chip's picture.
void TeamComposer::follow()
{
    const QString draft = m_state.draft(m_chat);
    // setPlainText() throws away the undo history and moves the caret, so it runs only for a
    // change that came from outside the field. The flag stops the textChanged it causes from
    // writing the draft back.
    if (!m_syncing && m_text->toPlainText() != draft) {
        m_syncing = true;
        m_text->setPlainText(draft);
        m_text->moveCursor(QTextCursor::End);
        m_syncing = false;
        fitField();
    }
    // Listening comes first, then the missing microphone, then the thread's prompt. The microphone
    // message stays until the next press, which checks again.
    const QString placeholder = m_voice.listening() ? QStringLiteral("Listening…")
                                : m_noMicrophone       ? QStringLiteral("No microphone found.")
                                                       : m_placeholder;
    if (m_text->placeholderText() != placeholder) {
        m_text->setPlaceholderText(placeholder);
        // The field repaints only when its placeholder comes or goes, not when a shown
        // one changes its words: the old words would stay on screen until the next paint.
        m_text->viewport()->update();
    }

    const QList<Composing::Member> list = suggestions();
    if (list != m_shownMentions) fillMentions(list);
    m_mentions->setVisible(!list.isEmpty());

    const auto attachment = m_state.attachment();
    m_chip->setVisible(attachment.has_value());
    // Decoded once per attachment, not on every keystroke.
    if (attachment && attachment != m_shownAttachment) {
        m_chipName->setText(attachment->name);
        m_chipCaption->setText(Composing::chipCaption(*attachment));
        QImage picture;
        // An attachment without picture data and one whose data can't be decoded both leave the
        // picture null, and get the document symbol below.
        if (attachment->png) picture.loadFromData(*attachment->png, "PNG");
        if (!picture.isNull()) {
            const qreal ratio = devicePixelRatioF();
            // Fills the square and cuts off what sticks out. At a ratio of 2 the target is 88 by
            // 88: a picture of 400 by 200 becomes 176 by 88, and the cut starts at x = (176 - 88)
            // / 2 = 44, y = 0.
            QImage square = picture.scaled(QSize(44, 44) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            square = square.copy((square.width() - 44 * ratio) / 2, (square.height() - 44 * ratio) / 2, 44 * ratio, 44 * ratio);
            m_chipPicture->setPixmap(RoundedPicture::of(square, 8, ratio));
        } else {
            m_chipPicture->setPixmap(Symbols::icon(QStringLiteral("doc.text.fill"), palette().color(QPalette::Highlight), 28)
                                         .pixmap(QSize(28, 28), devicePixelRatioF()));
        }
    }

    // Stored even when there is none, so removing a file and attaching the same one again fills
    // the chip anew.
    m_shownAttachment = attachment;

    const auto quote = m_state.quote().constFind(m_chat);
    const bool quoting = quote != m_state.quote().cend();
    m_quote->setVisible(quoting);
    if (quoting) {
        m_quoteSymbol->setPixmap(Symbols::icon(Composing::quoteSymbol(*quote), palette().color(QPalette::Highlight), 14)
                                     .pixmap(QSize(14, 14), devicePixelRatioF()));
        m_quoteTitle->setText(Composing::quoteTitle(*quote));
        const QString line = Composing::quoteLine(*quote);
        m_quoteText->setText(line);
        m_quoteText->setToolTip(line);
    }

    // The microphone stays while it listens, so the held press survives the words it brings.
    const bool mic = !canSend() || m_voice.listening() || m_holding;
    // Exactly one of the two buttons shows. An empty draft without attachment gives the
    // microphone; the first sendable text swaps in the send button, unless the microphone is held
    // or listening.
    m_send->setVisible(!mic);
    m_mic->setVisible(mic);
    m_send->setToolTip(m_busy ? QStringLiteral("Send when it's done (Return)") : QStringLiteral("Send (Return)"));
    m_send->setAccessibleName(m_busy ? QStringLiteral("Send when it's done") : QStringLiteral("Send"));
    // Its face depends on whether the voice is listening, which the button can't notice by itself.
    m_mic->update();

    showEmoji(m_state.emojiOpen());
}

// Replaces the rows. takeAt() hands over the layout item but doesn't delete the widget in it, so
// both are deleted here; the labels and the avatar go with their row. Don't keep pointers to rows
// across a change of draft.
void TeamComposer::fillMentions(const QList<Composing::Member>& list)
{
    m_shownMentions = list;
    while (QLayoutItem* item = m_mentionRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Composing::Member& member = list[i];
        // The first row is tinted and gets the key hint because it is the one that Return and Tab
        // pick.
        auto* row = new Card(8, [first = i == 0](const QPalette& p) {
            return first ? RowPaint::faded(p.color(QPalette::Highlight), 0.12) : QColor(Qt::transparent);
        }, false, m_mentions);
        row->setCursor(Qt::PointingHandCursor);
        // Serves twice: it marks the widget as a mention row for eventFilter(), and it carries the
        // name to pick.
        row->setProperty("member", member.name);
        row->installEventFilter(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(8);
        line->addWidget(new TeamAvatarView(member.avatar, 28, false, row));
        auto* name = new QLabel(member.name, row);
        name->setFont(RowPaint::font(13, QFont::DemiBold));
        auto* about = new QLabel(member.about, row);
        about->setFont(RowPaint::font(12));
        PaletteFollow::secondary(about);
        line->addWidget(name);
        line->addWidget(about, 1);
        if (i == 0) {
            line->addWidget(new KeyHint(QStringLiteral("Enter"), row));
        }
        m_mentionRows->addWidget(row);
    }
}

// Estimates the wrapped lines from each paragraph's width. With a field 200 wide, a paragraph of
// 450 counts as ceil(2.25) = 3 and an empty one as 1, 4 in all. At a line spacing of 17 the height
// is 4 * 17 + 2 * 2 + 2 = 74.
void TeamComposer::fitField()
{
    const QFontMetricsF metrics(m_text->font());
    int lines = 0;
    // The floor of 40 keeps a field that has no real width yet from dividing by zero or counting a
    // huge number of lines.
    const qreal width = std::max(40, m_text->viewport()->width());
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        const qreal advance = metrics.horizontalAdvance(block.text());
        lines += std::max(1, int(std::ceil(advance / width)));
    }
    lines = std::clamp(lines, 1, maxLines);
    const int height = int(std::ceil(lines * metrics.lineSpacing() + 2 * m_text->document()->documentMargin() + 2));
    if (m_text->height() != height) m_text->setFixedHeight(height);
}

// Matches the popover to the state's flag. m_popover turns null by itself when the popover is
// destroyed, and as long as the object exists it counts as open, so repeated calls from follow()
// don't make a second one.
void TeamComposer::showEmoji(bool open)
{
    if (open == bool(m_popover)) return;
    if (!open) {
        if (m_popover) m_popover->close();
        return;
    }
    // The flag stays set while the composer is hidden, so a later follow() can still open the
    // picker.
    if (!isVisible()) return;
    m_popover = new Popover(this);
    auto* layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(0, 0, 0, 0);
    // An emoji joins the end of the text, wherever the caret is, and the picker stays open.
    layout->addWidget(new EmojiPicker(Defaults::shared(), [this](const QString& emoji) {
        m_state.setDraft(m_chat, m_state.draft(m_chat) + emoji);
    }, m_popover));
    // Writes a close by the user back to the state. Otherwise the flag would still say open, and
    // the next follow() would bring the picker back.
    connect(m_popover, &Popover::closed, this, [this] { m_state.setEmojiOpen(false); });
    m_popover->showAt(m_emoji, Popover::Edge::above);
}

void TeamComposer::pressMic()
{
    // Without a microphone "Listening…" would end in silence: the field says why instead.
    m_noMicrophone = !Microphone::shared().hasInput();
    if (m_noMicrophone) {
        Log::line(QStringLiteral("dictation: no microphone"));
        follow();
        return;
    }
    // Set before listening starts, so that a follow() run by listeningChanged already sees the
    // button as held and keeps it visible.
    m_holding = true;
    if (!m_voice.listening()) m_voice.startListening();
    follow();
}

// Ends the take and sends what was heard. The text comes through a callback, by which time the
// user may have changed chats or the composer may be gone, so the callback carries the chat and a
// guarded pointer.
void TeamComposer::releaseMic()
{
    // A press that found no microphone never set m_holding, so its release has nothing to finish.
    if (!m_holding) return;
    m_holding = false;
    const ChatID chat = m_chat;
    QPointer<TeamComposer> self(this);
    m_voice.finishListening([self, chat](const QString& text) {
        if (!self) return;
        TeamChatState& state = self->m_state;
        if (!text.isEmpty()) {
            state.setDraft(chat, text);
            // submit() sends the draft of the shown chat. If another chat is shown by now, the
            // words stay as a draft in the chat they were meant for.
            if (self->m_chat == chat) self->submit();
        } else if (state.draft(chat) == QStringLiteral("…")) {
            state.setDraft(chat, QString());
        }
    });
    follow();
}

// Shows the words while they are being heard. Each call replaces the whole draft, as the text is
// the take so far and not an addition. What arrives after listening has ended is dropped, so it
// can't refill a draft already sent.
void TeamComposer::heard(const QString& text)
{
    if (!m_voice.listening()) return;
    m_state.setDraft(m_chat, text == QStringLiteral("…") ? QString() : text);
}

// Return picks the first mention if there is one, otherwise sends; returning true keeps the editor
// from adding a line break as well. With Shift or Alt a line break joins the end of the draft.
// Other modifiers, such as Control, act like plain Return.
bool TeamComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
                m_state.setDraft(m_chat, m_state.draft(m_chat) + QLatin1Char('\n'));
            } else if (const auto list = suggestions(); !list.isEmpty()) {
                pick(list.first().name);
            } else {
                submit();
            }
            return true;
        }
        // Without suggestions Tab falls through and moves the focus on. The exact test for no
        // modifier leaves combinations such as Control+Tab alone.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            if (const auto list = suggestions(); !list.isEmpty()) {
                pick(list.first().name);
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->property("member").isValid()) {
        // The pick can change the suggestions and so delete the very row that was clicked. Return
        // true straight after it and don't touch the watched object again.
        pick(watched->property("member").toString());
        return true;
    }
    // A new width changes how many lines the text needs. fitField() itself causes a resize by
    // setting the height, but the second pass finds the height already right and stops.
    if (watched == m_text && event->type() == QEvent::Resize) fitField();
    return QWidget::eventFilter(watched, event);
}
