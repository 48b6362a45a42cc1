/*
 * Shows one chat from header to composer and keeps it in step with the store and the state. Most
 * change signals lead to refresh, which reads the chat again, picks the window of lines to show,
 * and syncs header, queued bubbles and rows from it. Rows are costly, so they are made newest
 * first: fillView makes enough for the first show and buildMore adds older ones as the user
 * scrolls up. m_made counts the rows at the window's end that should exist. m_pinned and
 * m_heldFromBottom decide where the scroll bar goes when the content changes height.
 */
#include "teamchat/view/TeamThread.h"

#include "agents/EngineStatus.h"
#include "agents/AgentStore.h"
#include "agents/EngineContract.h"
#include "agents/People.h"
#include "app/AppName.h"
#include "app/Palette.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/Threads.h"
#include "teamchat/view/QueuedBubble.h"
#include "teamchat/view/TeamAvatarView.h"
#include "teamchat/view/TeamChatActions.h"
#include "teamchat/view/TeamChatParts.h"
#include "teamchat/view/TeamComposer.h"
#include "teamchat/view/TeamLineView.h"
#include "teamchat/view/TeamMenuView.h"
#include "teamchat/view/TypingLabel.h"
#include "ui/Divider.h"
#include "ui/FirstFrame.h"
#include "ui/LinkButton.h"
#include "ui/PaletteFollow.h"
#include "ui/PanelCard.h"
#include "ui/ToneColor.h"
#include "ui/WrapLabel.h"
#include "voice/Voice.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace {

// The header's whole left part: avatar, title and state, one button.
class ProfileButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Draws nothing, because the avatar and labels laid out inside it are the whole look. It still
    // takes clicks, focus and the tooltip.
    void paintEvent(QPaintEvent*) override {}
};


QLabel* sized(QLabel* label, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

}  // namespace

// --- the view -------------------------------------------------------------------------

TeamThread::TeamThread(const ChatID& chat, AgentStore& store, TeamChatState& state, QWidget* parent)
    : TeamThread(chat, store, state, Voice::shared(), parent)
{
}

// Signals are connected before the first refresh, and the call bar's motion exists before
// followCall uses it. No rows are made here; that waits for showEvent.
TeamThread::TeamThread(const ChatID& chat, AgentStore& store, TeamChatState& state, Voice& voice, QWidget* parent)
    : QWidget(parent), m_chat(chat), m_store(store), m_state(state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header.
    m_header = new QWidget(this);
    m_header->setFixedHeight(52);
    auto* header = new QHBoxLayout(m_header);
    header->setSpacing(10);
    m_profile = new ProfileButton(m_header);
    m_profile->setToolTip(QStringLiteral("Profile"));
    m_profile->setAccessibleName(QStringLiteral("Profile"));
    m_profile->setCursor(Qt::PointingHandCursor);
    auto* who = new QHBoxLayout(m_profile);
    who->setContentsMargins(0, 0, 0, 0);
    who->setSpacing(10);
    m_avatar = new TeamAvatarView(TeamAvatar::mirel(), 34, false, m_profile);
    // The mouse passes through the avatar, and through the texts below, to the button behind them.
    // Without this a click on the title might not open the profile.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    who->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = sized(new QLabel(m_profile), 14, QFont::DemiBold);
    m_subtitle = sized(new QLabel(m_profile), 11);
    ToneColor::follow(m_subtitle, ToneColor::secondary());
    m_typing = new TypingLabel(QStringLiteral("working"), m_profile);
    for (QWidget* w : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_subtitle), static_cast<QWidget*>(m_typing)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(w);
    }
    who->addLayout(texts);
    // A second click closes the profile again. The pane belongs to the state, so the pane that
    // opens is TeamDetail's business.
    connect(m_profile, &QAbstractButton::clicked, this, [this] {
        m_state.setPane(m_state.pane() == TeamChatState::Pane::profile ? TeamChatState::Pane::thread
                                                                        : TeamChatState::Pane::profile);
    });
    header->addWidget(m_profile);
    header->addStretch(1);
    if (TeamChatParts* parts = TeamChatParts::installed()) m_callButton = parts->callButton(m_chat, m_store, m_header);
    if (m_callButton) header->addWidget(m_callButton);
    m_actions = new QToolButton(m_header);
    m_actions->setToolTip(QStringLiteral("More"));
    m_actions->setAccessibleName(QStringLiteral("More"));
    m_actions->setAutoRaise(true);
    m_actions->setFixedSize(30, 30);
    PaletteFollow::icon(m_actions, QStringLiteral("ellipsis"), 15);
    connect(m_actions, &QToolButton::clicked, this, [this] {
        // Built at each click, so its entries match the chat as it is then. The menu frees itself
        // on closing.
        QMenu* menu = TeamMenuView::make(TeamChatActions::make(m_chat, TeamWho::of(m_chat, m_store), m_store, m_state), this);
        menu->popup(m_actions->mapToGlobal(QPoint(0, m_actions->height())));
    });
    header->addWidget(m_actions);
    layout->addWidget(m_header);
    layout->addWidget(Divider::rule(0.12, this));  // under the header

    // The lines.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: the keyboard goes to the lines' controls, which it scrolls to.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAcceptDrops(true);
    m_scroll->viewport()->setAcceptDrops(true);
    // The viewport's resizes and drops are handled in eventFilter.
    m_scroll->viewport()->installEventFilter(this);
    m_content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(6);
    m_earlier = new LinkButton(QStringLiteral("Show earlier messages"), LinkButton::Ink::link, m_content);
    connect(m_earlier, &QAbstractButton::clicked, this, [this] {
        // With no stored count the chat is showing firstWindow lines, so the first click asks for
        // firstWindow plus step.
        m_state.queue().setShown(m_chat, m_state.queue().shown().value(m_chat, firstWindow) + step);
    });
    m_intro = new PanelCard(16, [](const QPalette& p) {
        QColor fill = p.color(QPalette::WindowText);
        fill.setAlphaF(0.05f);
        return fill;
    }, m_content);  // the intro's rounded card
    m_intro->setContentsMargins(0, 0, 0, 0);
    auto* intro = new QVBoxLayout(m_intro);
    intro->setContentsMargins(24, 24, 24, 24);
    intro->setSpacing(8);
    m_introAvatar = new TeamAvatarView(TeamAvatar::mirel(), 64, false, m_intro);
    intro->addWidget(m_introAvatar, 0, Qt::AlignHCenter);
    m_introTitle = sized(new QLabel(m_intro), 15, QFont::DemiBold);
    intro->addWidget(m_introTitle, 0, Qt::AlignHCenter);
    m_introText = sized(new WrapLabel(QString(), m_intro), 13);
    m_introText->setAlignment(Qt::AlignHCenter);
    m_introText->setMaximumWidth(360);
    ToneColor::follow(m_introText, ToneColor::secondary());
    intro->addWidget(m_introText, 0, Qt::AlignHCenter);
    auto* background = sized(new QLabel(QStringLiteral("Works in the background, so you can close this window."), m_intro), 11);
    ToneColor::follow(background, ToneColor::secondary(0.6f));
    intro->addWidget(background, 0, Qt::AlignHCenter);
    m_notStarted = sized(new WrapLabel(QString(), m_content), 12);
    m_notStarted->setObjectName(QStringLiteral("notStarted"));
    m_notStarted->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notStarted->setMaximumWidth(520);
    ToneColor::follow(m_notStarted, ToneColor::secondary());
    m_notStarted->hide();
    m_end = new QWidget(m_content);
    m_end->setFixedHeight(1);
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);

    m_composer = new TeamComposer(store, state, voice, this);
    m_composer->setChat(chat);
    layout->addWidget(m_composer);

    // Stay at the bottom as content grows, unless the user scrolled up.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Two pixels of slack count as the bottom: with a maximum of 500, a value of 498 is pinned
        // and 497 is not. Reading further up clears the pin, and new content then leaves the view
        // where it is.
        m_pinned = value >= bar->maximum() - 2;
        buildMore();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        // Rows made above the view push it down: it keeps showing what it showed.
        const std::optional<int> held = std::exchange(m_heldFromBottom, std::nullopt);
        // The held number is a distance from the bottom. With maximum 1000 and value 100 it is
        // 900; when older rows raise the maximum to 1400, the bar goes to 500 and the same lines
        // stay in view. It is taken out even when the pin wins, so an old distance cannot move the
        // bar at a later change.
        if (m_pinned) bar->setValue(max);
        else if (held) bar->setValue(max - *held);
        buildMore();
    });
    // A second scroll to the bottom, 80 ms after the first, for changes that scrollFor answers
    // with atOnceTwice. Starting it again while it waits restarts the wait.
    m_rescroll.setSingleShot(true);
    m_rescroll.setInterval(80);
    connect(&m_rescroll, &QTimer::timeout, this, &TeamThread::toBottom);

    // Busy is asked again whenever what it is made of may have moved: the
    // store, the window state, and the end of the wait for a sent message's run.
    connect(&m_store, &AgentStore::runsChanged, this, &TeamThread::refresh);
    connect(&m_store, &AgentStore::agentsChanged, this, &TeamThread::refresh);
    connect(&m_store, &AgentStore::allMissionsChanged, this, &TeamThread::refresh);
    // A status set from the status sheet: a marker or a person's field the store's refresh does not publish.
    connect(&m_store, &AgentStore::statusChanged, this, &TeamThread::refresh);
    connect(&People::shared(), &People::allChanged, this, &TeamThread::refresh);
    connect(&m_state.queue(), &TeamChatQueue::changed, this, &TeamThread::refresh);
    connect(&m_state, &TeamChatState::groupFilesChanged, this, &TeamThread::refresh);
    connect(&m_state, &TeamChatState::selectionChanged, this, &TeamThread::followSelection);
    connect(&m_state.look(), &TeamChatLook::changed, this, [this, words = m_state.look().wordsTick()]() mutable {
        // The assistant's name or the clock style: the header and the placeholder are made again.
        const int was = std::exchange(words, m_state.look().wordsTick());
        if (was != words) refresh();
        else followFrame();
    });
    connect(&m_state.queue(), &TeamChatQueue::sendWindowEnded, this, [this](const ChatID& chat) {
        // The signal carries the chat whose wait ended, and other chats' threads need not refresh.
        if (chat == m_chat) refresh();
    });
    // The call bar over the lines' top edge while this chat is on a call.
    m_voice = &voice;
    m_callMotion = new QVariantAnimation(this);
    m_callMotion->setDuration(250);
    m_callMotion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_callMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_callShown = v.toDouble();
        placeCallBar();
    });
    if (TeamChatParts* parts = TeamChatParts::installed()) parts->followCall(this, [this] { followCall(); });

    refresh();
    // Takes the present contents as the starting point, so the next change is compared with what
    // the thread opened on.
    m_watched = watched();
    toBottom();
    followCall();
}

void TeamThread::followCall()
{
    TeamChatParts* parts = TeamChatParts::installed();
    // Two cases meet here: a call on another chat and no call at all both mean no bar for this
    // thread.
    const bool on = parts && parts->callChat() == m_chat;
    // The bar is made the first time this chat is on a call and then kept, hidden between calls.
    if (on && !m_callBar) {
        m_callBar = parts->callBar(*m_voice, this);
        if (!m_callBar) return;
        m_callFade = new QGraphicsOpacityEffect(m_callBar);
        m_callBar->setGraphicsEffect(m_callFade);
        m_callBar->hide();
    }
    if (!m_callBar) return;
    if (on == m_callWanted) {
        // The bar's height follows its tiles: a shared screen adds a row, its end
        // takes it away, a note on a switch adds a line. Measured once the bar has
        // followed the same change, after this turn.
        if (on && !m_callRefit) {
            // Several changes in one turn of the event loop queue a single measurement. The flag
            // is cleared when it runs, so a later change can queue the next.
            m_callRefit = true;
            QMetaObject::invokeMethod(this, [this] {
                m_callRefit = false;
                TeamChatParts* parts = TeamChatParts::installed();
                // Things may have moved on by the time this runs: the call may have ended. During
                // the motion no refit is needed, since each step goes through placeCallBar, which
                // measures the height itself.
                if (!m_callBar || !parts || !m_callWanted || m_callMotion->state() == QAbstractAnimation::Running) return;
                if (parts->callBarHeight(m_callBar, width()) != m_callBar->height()) placeCallBar();
            }, Qt::QueuedConnection);
        }
        return;
    }
    m_callWanted = on;
    m_callMotion->stop();
    if (!isVisible()) {  // nothing to watch moving yet
        m_callShown = on ? 1 : 0;
        placeCallBar();
        return;
    }
    // Starts from where the bar is now, not from an end. A call that ends while the bar is at 0.4
    // slides back from 0.4 without a jump.
    m_callMotion->setStartValue(m_callShown);
    m_callMotion->setEndValue(on ? 1.0 : 0.0);
    m_callMotion->start();
}

void TeamThread::placeCallBar()
{
    TeamChatParts* parts = TeamChatParts::installed();
    if (!m_callBar || !parts) return;
    const int h = parts->callBarHeight(m_callBar, width());
    const int top = m_scroll->geometry().top();
    // The bar slides down from behind the header to the top of the lines. With a height of 80 and
    // m_callShown at 0.25 it sits 60 pixels above its resting place; at 1 the offset is 0.
    m_callBar->setGeometry(0, top - int((1 - m_callShown) * h), width(), h);
    m_callFade->setOpacity(m_callShown);
    // At full opacity the effect would change nothing, so it is switched off and the bar paints
    // directly.
    m_callFade->setEnabled(m_callShown < 1);
    m_callBar->setVisible(m_callShown > 0);
    m_callBar->raise();
    m_header->raise();  // the bar comes from under the header
}

void TeamThread::fillView()
{
    // Set before any row is made: later shows then go to buildMore, and buildMore does nothing
    // until it is set.
    m_filled = true;
    // Newest first, until they reach past the view's top by more than the reach that
    // makes older rows.
    const QMargins margins = m_column->contentsMargins();
    // For a viewport 600 high, reach is 200 and the margins add 28, so rows are made until they
    // pass 828 or the window runs out.
    const int room = m_scroll->viewport()->height() + reach() + margins.top() + margins.bottom();
    int height = 0;
    while (m_made < m_window.size() && height <= room) {
        ++m_made;
        // One row at a time, because a row's height is known only after syncRows has made and
        // fitted it. After the increment, size minus m_made is the index of the row just made.
        syncRows();
        if (const TeamLineView* row = m_rows.value(m_window[m_window.size() - m_made].id()))
            height += row->height() + m_column->spacing();
    }
    // Enough already: a full batch, or the whole window when it is shorter. Otherwise the rest of
    // the batch is left to FirstFrame, so the opening view need not wait for rows above it.
    if (m_made >= qMin(qsizetype(batch), m_window.size())) return;
    FirstFrame::after(QWidget::window(), [self = QPointer<TeamThread>(this)] {
        // The thread may have been deleted by then, as TeamDetail does on a change of chat, and
        // scrolling may already have made a batch.
        if (!self || self->m_made >= batch) return;
        const QScrollBar* bar = self->m_scroll->verticalScrollBar();
        if (!self->m_pinned) self->m_heldFromBottom = bar->maximum() - bar->value();
        // This can be more than the window holds; syncRows brings it down to the window's size.
        self->m_made = batch;
        self->syncRows();
    });
}

void TeamThread::fit(TeamLineView* row)
{
    // Laid out at the width it is shown at: asked its height at the width it was made
    // with, a row lays its text out for nothing, a reply's Markdown most of all.
    const QMargins margins = m_column->contentsMargins();
    // At least 1, since before any layout the content can be narrower than its margins.
    const int width = qMax(1, m_content->width() - margins.left() - margins.right());
    row->fit(width);
    const int height = row->heightForWidth(width);
    // heightForWidth gives a negative number when the height does not depend on the width, and the
    // size hint is used then.
    row->resize(width, height >= 0 ? height : row->sizeHint().height());
    // Shown with its parent at once, so the next layout counts it.
    row->show();
}

int TeamThread::reach() const
{
    // A third of the view, but at least 120: a viewport of 600 gives 200, one of 300 gives 120.
    return qMax(120, m_scroll->viewport()->height() / 3);
}

void TeamThread::buildMore()
{
    // Called from every scroll, range change and resize, so it leaves early when all rows exist,
    // the thread is hidden or the first fill has not begun.
    if (m_made >= m_window.size() || !isVisible() || !m_filled) return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Older rows are made only once the top of what is made comes near.
    if (bar->value() > reach()) return;
    // Noted before the rows are added, while the old maximum still holds; the rangeChanged handler
    // uses it. A pinned view goes to the bottom instead.
    if (!m_pinned) m_heldFromBottom = bar->maximum() - bar->value();
    m_made += batch;
    syncRows();
}

QList<TeamLineView*> TeamThread::rows() const
{
    QList<TeamLineView*> out;
    // Walks the window, not the map, so the rows come out in the order of the lines. Lines whose
    // row is not made yet are left out.
    for (const TeamLine& line : m_window)
        if (TeamLineView* row = m_rows.value(line.id())) out << row;
    return out;
}

bool TeamThread::atBottom() const
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Exact, unlike m_pinned, which allows two pixels.
    return bar->value() == bar->maximum();
}

bool TeamThread::drop(const QMimeData* data) { return TeamComposer::drop(data, m_state); }

void TeamThread::refresh()
{
    // The order matters. m_who, m_window and m_group are set first because the steps below read
    // them. syncQueued comes before syncRows, which lays out the bubbles it leaves in m_queued.
    // Scrolling comes last, when the new rows are in the layout.
    m_who = TeamWho::of(m_chat, m_store);
    const QList<TeamLine> lines = Threads::thread(m_chat, m_store);
    const int n = m_state.queue().shown().value(m_chat, firstWindow);
    m_window = window(lines, n);
    m_group = isGroup(m_who);
    fillHeader();
    // Offered while the chat has more lines than the count asked for, whether or not the window's
    // own rows are all made.
    m_earlier->setVisible(n < lines.size());
    m_intro->setVisible(m_window.isEmpty());
    if (m_window.isEmpty()) fillIntro();
    syncQueued();
    syncRows();
    fillNotStarted();
    const bool busy = TeamChatSend::busy(m_chat, m_store, m_state);
    // Kept because the placeholder below was made with it; followSelection compares against it.
    m_fresh = m_state.freshMirel();
    m_composer->setBusy(busy);
    m_composer->setPlaceholder(placeholder(m_who, busy, m_chat, m_fresh));
    m_composer->setMembers(MembersLinks::members(m_chat, m_store));
    scrollAfterChange();
}

void TeamThread::followSelection()
{
    // A full refresh reads the whole chat again, so most selection changes adjust just the
    // header's margin and the scroll position.
    if (m_state.freshMirel() != m_fresh) refresh();
    else followFrame();
}

void TeamThread::followFrame()
{
    placeHeader();
    scrollAfterChange();
}

void TeamThread::scrollAfterChange()
{
    const Watched now = watched();
    // The snapshot is replaced whether or not a scroll follows, so each change is judged once
    // against the state just before it.
    const Scroll scroll = scrollFor(m_watched, now);
    m_watched = now;
    if (scroll != Scroll::none) toBottom();
    if (scroll == Scroll::atOnceTwice) m_rescroll.start();
}

void TeamThread::placeHeader()
{
    auto* header = static_cast<QHBoxLayout*>(m_header->layout());
    // With the sidebar hidden the left margin is 16 + 76 = 92; with it shown, 16.
    const int lead = m_state.sidebarHidden() ? 76 : 0;
    header->setContentsMargins(16 + lead, 0, 16, 0);
}

void TeamThread::fillHeader()
{
    placeHeader();
    m_avatar->setAvatar(m_who.avatar);
    m_title->setText(m_who.title);
    if (TeamChatParts* parts = TeamChatParts::installed(); parts && m_callButton)
        parts->refreshCallButton(m_callButton, m_who.title, m_chat, m_store);
    m_subtitle->setText(m_who.subtitle);
    // The subtitle and the working label take turns in the same place, so just one of them shows.
    m_subtitle->setVisible(!m_who.working);
    m_typing->setVisible(m_who.working);
    m_typing->setText(typingText(m_who));
}

void TeamThread::fillNotStarted()
{
    // A chat that cannot be answered at all says so first, and the check for a failed start is
    // skipped.
    if (const std::optional<QString> why = TeamChatSend::unanswerable(m_chat, m_store)) {
        m_notStarted->setText(*why);
        m_notStarted->setVisible(true);
        return;
    }
    const bool failed = m_state.queue().notStarted().contains(m_chat);
    if (failed) {
        // The needs check's own words for what is missing, with the commands that install it;
        // first the engine itself, when it is not there at all.
        QStringList needs;
        if (const std::optional<QString> engine = EngineStatus::missing()) needs << *engine;
        if (TeamChatParts* parts = TeamChatParts::installed())
            if (const QString missing = parts->missingNeeds(); !missing.isEmpty()) needs << missing;
        // The words are made only after a failed start. They are made again at each refresh while
        // the failure stands, so a need that has since been met drops out.
        m_notStarted->setText(notStartedText(AppName::shown(), needs, EngineContract::executable(m_store.root())));
    }
    m_notStarted->setVisible(failed);
}

void TeamThread::fillIntro()
{
    m_introAvatar->setAvatar(m_who.avatar);
    m_introTitle->setText(m_who.title);
    m_introText->setText(introText(m_who));
    m_introText->setVisible(!m_introText->text().isEmpty());
}

void TeamThread::syncRows()
{
    // Rows once made stay made, and lines that arrive at the end are made at once:
    // the oldest line with a row bounds what is made.
    qsizetype oldest = m_window.size();
    // Say 47 lines had their last 20 made, the oldest at index 27, and 3 more arrive at the end.
    // Then 50 - 27 = 23 is more than 20, so m_made becomes 23 and the new lines get rows without
    // any old row being dropped. With no rows yet, oldest stays at the window's size and m_made
    // keeps its value.
    for (qsizetype i = 0; i < m_window.size(); ++i) {
        if (!m_rows.contains(m_window[i].id())) continue;
        oldest = i;
        break;
    }
    // None before the thread is first shown: it makes the rows its view shows then.
    m_made = int(std::min(m_window.size(), std::max(qsizetype(m_made), m_window.size() - oldest)));
    const qsizetype first = m_window.size() - m_made;

    // Rows are matched by line id, so a line that stays keeps its widget. Rows whose line has left
    // the window or changed its id are deleted.
    QSet<QString> keep;
    for (qsizetype i = first; i < m_window.size(); ++i) keep.insert(m_window[i].id());
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (keep.contains(it.key())) {
            it.value()->setGroup(m_group);
            ++it;
            continue;
        }
        delete it.value();
        it = m_rows.erase(it);
    }
    // Lay out in order: the button, the intro, the lines, the queued, the end;
    // lines sit at the bottom, as a chat does.
    while (QLayoutItem* item = m_column->takeAt(0)) delete item;
    // The stretch above takes the spare height when a few lines do not fill the view. In an empty
    // chat the stretch goes to the end instead, which leaves the intro near the top.
    if (!m_window.isEmpty()) m_column->addStretch(1);
    m_column->addWidget(m_earlier, 0, Qt::AlignHCenter);
    if (m_window.isEmpty()) m_column->addSpacing(60);
    m_column->addWidget(m_intro, 0, Qt::AlignHCenter | Qt::AlignTop);
    for (qsizetype i = first; i < m_window.size(); ++i) {
        const TeamLine& line = m_window[i];
        // For a new id the lookup adds a null entry, and the reference lets the view made below
        // fill it in place.
        TeamLineView*& row = m_rows[line.id()];
        if (!row) {
            row = new TeamLineView(line, m_chat, m_store, m_state, m_group, m_content);
            // Fitted at once, before the layout runs, since fillView reads the row's height as
            // soon as this returns.
            fit(row);
        }
        m_column->addWidget(row);
    }
    for (QueuedBubble* bubble : m_queued) m_column->addWidget(bubble);
    m_column->addWidget(m_notStarted, 0, Qt::AlignHCenter);
    if (m_window.isEmpty()) m_column->addStretch(1);
    m_column->addWidget(m_end);
}

void TeamThread::syncQueued()
{
    const QList<TeamQueued> queued = m_state.queue().queued().value(m_chat);
    // Compared by text and order against the text each bubble carries as a property. An unchanged
    // queue keeps its bubbles, so a refresh for some other reason does not rebuild them.
    bool same = queued.size() == m_queued.size();
    for (qsizetype i = 0; same && i < queued.size(); ++i) same = m_queued[i]->property("queuedText").toString() == queued[i].text;
    if (same) return;
    // All are made again even if one has gone, because each bubble was given its place in the
    // queue: removing the first moves the second from 1 to 0.
    qDeleteAll(m_queued);
    m_queued.clear();
    for (qsizetype i = 0; i < queued.size(); ++i) {
        auto* bubble = new QueuedBubble(queued[i].text, m_who.title, int(i), m_chat, m_state, m_content);
        bubble->setProperty("queuedText", queued[i].text);
        m_queued << bubble;
    }
}

TeamThread::Watched TeamThread::watched() const
{
    Watched w;
    w.lastLine = m_window.isEmpty() ? QString() : m_window.last().id();
    // Just the runs behind the lines in the window count, so a status change in older, unshown
    // lines does not scroll the view.
    for (const Run& run : Threads::runs(m_window)) w.statuses << run.status;
    if (m_state.queue().queued().contains(m_chat)) w.queued = m_state.queue().queued().value(m_chat).size();
    w.inset = m_state.look().chatInset();
    return w;
}

void TeamThread::toBottom()
{
    ++m_scrolls;
    // Set even before the bar moves, so content that grows after this call is followed down by the
    // rangeChanged handler.
    m_pinned = true;
    // Pending layout work is done first; otherwise the maximum read below could belong to the old
    // contents.
    if (m_content->layout()) m_content->layout()->activate();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TeamThread::publishWidth()
{
    const double width = m_scroll->viewport()->width();
    // Called from both resizeEvent and the viewport's resize, so the shared look is written only
    // when widthMoved finds a difference that counts.
    if (widthMoved(m_state.look().threadWidth(), width)) m_state.look().setThreadWidth(width);
}

void TeamThread::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishWidth();
    // The call bar is placed by hand over the lines, outside the layout, so it has to be given its
    // new width here.
    placeCallBar();
}

void TeamThread::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Nothing is made for a thread no one sees.
    if (!m_filled) fillView();
    else buildMore();
}

bool TeamThread::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            publishWidth();
            // A hidden or not yet filled thread is turned away inside buildMore, so early resizes
            // make no rows.
            buildMore();  // a taller view may show the top of what is made
            break;
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Only data with URLs is accepted. The event ends here either way, so the scroll area
            // does not handle it as well.
            if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* dropped = static_cast<QDropEvent*>(event);
            // The drop is accepted only if the composer took something from it, which tells the
            // drag's source how it went.
            if (drop(dropped->mimeData())) dropped->acceptProposedAction();
            else dropped->ignore();
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
