/*
 * Shows one conversation, or the empty page of a new chat, with a composer below it. Changes in
 * the store's runs, agents or pending image lead to refresh(), which finds the chat again, works
 * out a ChatPage from it and redraws the header and body only when that page differs from the last
 * one. Typed text takes a shorter path, straight from the hub state to the composer's model.
 * Sending uses the agent and chat that the latest refresh() found, so both are kept as members.
 */
#include "reports/view/ChatPane.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "reports/ChatTexts.h"
#include "hubstate/HubPaneState.h"
#include "reports/view/Composer.h"
#include "reports/view/RunStyle.h"
#include "reports/view/Transcript.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/ToneColor.h"
#include "ui/WrapLabel.h"
#include "voice/Voice.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A plain button whose face is a row of widgets; a click anywhere on it counts.
class RowButton final : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(14, 8, 14, 8);
        m_row->setSpacing(8);
        setCursor(Qt::PointingHandCursor);
    }
    void add(QWidget* w, int stretch = 0)
    {
        // Lets mouse events pass through to the button; otherwise the child under the pointer
        // would receive the click first.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->addWidget(w, stretch);
    }
    QSize sizeHint() const override { return m_row->sizeHint(); }
    QSize minimumSizeHint() const override { return m_row->minimumSize(); }

protected:
    // The base class leaves painting pure virtual. Nothing is drawn here because the child widgets
    // paint themselves.
    void paintEvent(QPaintEvent*) override {}

private:
    QHBoxLayout* m_row;
};

// An attendee's name on a capsule of the lead colour at 0.14.
class Capsule final : public QLabel {
public:
    Capsule(const QString& name, QWidget* parent) : QLabel(name, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(RunStyle::caption(RunStyle::scaled(font(), 1.0, QFont::Medium)));
        setContentsMargins(7, 2, 7, 2);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::lead(Palette::tone(palette()));
        fill.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The half-pixel inset keeps the smoothed edge inside the widget, and a radius of half the
        // height makes the ends fully round.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // The base class opens its own painter on this widget to draw the text over the fill, so
        // this one has to end first.
        p.end();
        QLabel::paintEvent(event);
    }
};


// Gives a rule instead of a fixed colour, so the colour can be worked out for whichever tone is
// passed in.
ToneColor::Pick lead()
{
    return [](Palette::Tone tone, const QPalette&) { return Palette::lead(tone); };
}

}  // namespace

// Uses the application's shared voice; the other constructor takes one from the caller.
ChatPane::ChatPane(const QString& chatId, AgentStore& store, HubPaneState& state, QWidget* parent)
    : ChatPane(chatId, store, state, Voice::shared(), parent)
{
}

// Builds all the fixed parts once and ends with refresh(), which writes to the header, the body
// layout and the composer and so needs them to exist. The transcript and the empty page are not
// made here but in showBody(), when first needed.
ChatPane::ChatPane(const QString& chatId, AgentStore& store, HubPaneState& state, Voice& voice, QWidget* parent)
    : QWidget(parent), m_chatId(chatId), m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("chatPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The meeting header.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("meetingHeader"));
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    m_headerRow = new QWidget(m_header);
    auto* row = new QHBoxLayout(m_headerRow);
    row->setSpacing(6);
    row->addWidget(new SymbolMark(QStringLiteral("person.3.fill"), 16, lead()));
    row->addWidget(RunStyle::label(ChatTexts::inTheRoom(), font(), ToneColor::secondary()));
    m_capsuleRow = new QWidget(m_headerRow);
    m_capsuleRow->setObjectName(QStringLiteral("capsules"));
    m_capsules = new QHBoxLayout(m_capsuleRow);
    m_capsules->setContentsMargins(0, 0, 0, 0);
    m_capsules->setSpacing(6);
    row->addWidget(m_capsuleRow);
    row->addStretch(1);
    header->addWidget(m_headerRow);
    m_about = RunStyle::label(QString(), font(), ToneColor::secondary(), m_header);
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setWordWrap(true);
    m_about->setContentsMargins(16, 0, 16, 8);
    header->addWidget(m_about);
    header->addWidget(Divider::line());
    column->addWidget(m_header);

    // The back row to the channel's chats.
    auto* back = new RowButton(this);
    back->setObjectName(QStringLiteral("backRow"));
    back->add(new SymbolMark(QStringLiteral("chevron.left"), 14, ToneColor::secondary()));
    m_backTile = new IconTile(QStringLiteral("bubble.left.fill"), Palette::chat(), 22);
    back->add(m_backTile);
    m_backTitle = RunStyle::label(QString(), RunStyle::scaled(font(), 1.0, QFont::DemiBold));
    back->add(m_backTitle, 1);
    m_back = back;
    // Reads the channel at the time of the click, so the button follows later changes of the page.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_state.setSelection(HubSelection::channel(m_page.channel)); });
    auto* backBox = new QWidget(this);
    backBox->setObjectName(QStringLiteral("backBox"));
    auto* backColumn = new QVBoxLayout(backBox);
    backColumn->setContentsMargins(0, 0, 0, 0);
    backColumn->setSpacing(0);
    backColumn->addWidget(back);
    backColumn->addWidget(Divider::line());
    column->addWidget(backBox);

    // Holds either the transcript or the empty page, and takes the height that the header and
    // composer leave over.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);
    column->addWidget(Divider::line());

    // The two functions read and write the message in the hub state, so the text does not belong
    // to this pane and can outlast it.
    m_composer = new Composer(voice, {[this] { return m_state.message(); }, [this](const QString& text) { m_state.setMessage(text); }}, this);
    ComposerModel& model = m_composer->model();
    // Clears the image in the store, not in the composer; the picture goes away when a later
    // refresh() passes the new value on.
    model.setDropImage([this] { m_store.requests().setPendingImage(std::nullopt); });
    model.setSend([this](const QString& text) -> std::optional<QString> {
        // No agent has been found yet, so there is nobody to send to.
        if (!m_agent) return std::nullopt;
        return ChatPage::send(m_store, m_state, *m_agent, m_chat, text);
    });
    column->addWidget(m_composer);

    connect(&store, &AgentStore::runsChanged, this, &ChatPane::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &ChatPane::refresh);
    connect(&store, &AgentStore::pendingImageChanged, this, &ChatPane::refresh);
    // Only the field follows the typed text.
    connect(&state, &HubPaneState::typedChanged, &model, &ComposerModel::refresh);
    refresh();
}

// Brings the pane up to date with the store. It can be called as often as needed, since an
// unchanged page costs no rebuild.
void ChatPane::refresh()
{
    // Keeps the last known agent when the store has none at the moment, so a pane already drawn
    // stays usable. Until a first agent turns up, nothing is drawn.
    if (const std::optional<Agent> agent = m_store.views().chatAgent()) m_agent = agent;
    if (!m_agent) return;
    m_chat = ChatPage::find(m_store, *m_agent, m_chatId);
    const ChatPage page = ChatPage::of(*m_agent, m_chat, m_store.requests().pendingImage());
    // m_drawn makes the first pass draw even if the page happens to equal a default-made ChatPage.
    // On an equal page the transcript still gets the chat, because its runs can change without
    // altering anything in the page.
    if (m_drawn && page == m_page) {
        if (m_transcript && m_chat) m_transcript->setChat(*m_chat);
        return;
    }
    // Stored before the calls below, which read m_page and take no arguments.
    m_page = page;
    m_drawn = true;
    showHeader();
    showBody();
    ComposerModel& model = m_composer->model();
    model.setPlaceholder(page.placeholder);
    model.setBusy(page.busy);
    model.setImage(page.image);
}

void ChatPane::showHeader()
{
    m_header->setVisible(m_page.meeting);
    // The capsules are rebuilt only when the names differ, so other page changes leave these
    // widgets alone.
    if (m_page.capsules != m_shownCapsules) {
        m_shownCapsules = m_page.capsules;
        // takeAt() hands over the layout item but does not delete the widget in it, so both are
        // deleted. Taking index 0 each time empties the row, as the rest move up.
        while (QLayoutItem* item = m_capsules->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& name : m_page.capsules) m_capsules->addWidget(new Capsule(name, m_capsuleRow));
    }
    m_headerRow->layout()->setContentsMargins(16, 8, 16, m_page.headerBottom);
    m_about->setText(m_page.about.value_or(QString()));
    m_about->setVisible(m_page.about.has_value());

    // Hides the box around the button, so that the divider below goes with it.
    m_back->parentWidget()->setVisible(m_page.backRow);
    m_back->setToolTip(m_page.backHelp);
    m_backTitle->setText(m_page.backTitle);
    m_back->setAccessibleName(QStringLiteral("Back to ") + m_page.backTitle);
    m_backTile->setSymbol(m_page.backSymbol.isEmpty() ? QStringLiteral("bubble.left.fill") : m_page.backSymbol);
    m_backTile->setColor(Palette::chat(Palette::tone(palette())));
}

// Keeps at most one of transcript and empty page alive, and swaps them when the chat appears or
// disappears, for instance once a new chat has its first run. The pointer of the one removed is
// set to null, which tells the next call to build it afresh.
void ChatPane::showBody()
{
    if (m_chat) {
        if (m_empty) {
            // Deletion waits for the event loop, so the page is hidden at once to keep it from
            // showing beside the transcript.
            m_empty->hide();
            m_empty->deleteLater();
            m_empty = nullptr;
            m_emptySymbol = nullptr;
            m_emptySummary = nullptr;
        }
        if (m_transcript) m_transcript->setChat(*m_chat);
        else {
            // The agent is present here, because refresh() returns early without one.
            m_transcript = new Transcript(*m_chat, *m_agent, this);
            m_body->addWidget(m_transcript);
        }
        return;
    }
    if (m_transcript) {
        m_transcript->hide();
        m_transcript->deleteLater();
        m_transcript = nullptr;
    }
    // Built once per empty spell; the lines after this block update its symbol and summary on each
    // call.
    if (!m_empty) {
        m_empty = new QWidget(this);
        m_empty->setObjectName(QStringLiteral("empty"));
        auto* v = new QVBoxLayout(m_empty);
        v->setSpacing(8);
        v->addStretch(1);
        m_emptySymbol = new SymbolMark(m_page.emptySymbol, 36, ToneColor::secondary(), m_empty);
        v->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
        m_emptySummary = new WrapLabel(QString(), m_empty);
        m_emptySummary->setTextFormat(Qt::PlainText);
        ToneColor::follow(m_emptySummary, ToneColor::secondary());
        m_emptySummary->setObjectName(QStringLiteral("summary"));
        m_emptySummary->setAlignment(Qt::AlignCenter);
        m_emptySummary->setMaximumWidth(320);
        v->addWidget(m_emptySummary, 0, Qt::AlignHCenter);
        auto* note = new WrapLabel(ChatTexts::backgroundNote(), m_empty);
        note->setTextFormat(Qt::PlainText);
        note->setFont(RunStyle::caption(font()));
        ToneColor::follow(note, RunStyle::tertiary());
        note->setAlignment(Qt::AlignCenter);
        v->addWidget(note, 0, Qt::AlignHCenter);
        v->addStretch(1);
        m_body->addWidget(m_empty);
    }
    m_emptySymbol->setSymbol(m_page.emptySymbol.isEmpty() ? QStringLiteral("sparkles") : m_page.emptySymbol);
    m_emptySummary->setText(m_page.emptySummary);
    // An empty summary is hidden, so it leaves no gap above the note.
    m_emptySummary->setVisible(!m_page.emptySummary.isEmpty());
}
