#include "teamchat/view/TeamDetail.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/view/PersonForm.h"
#include "app/Palette.h"
#include "teamchat/view/TeamChatParts.h"
#include "teamchat/view/TeamThread.h"
#include "ui/ToneColor.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using Pane = TeamChatState::Pane;

// The person being edited, when the id names one; an unknown id is a new person.
std::optional<Person> editedPerson(const TeamChatState& state, const People& people)
{
    const auto id = state.editingPerson();
    return id ? people.person(*id) : std::nullopt;
}

// The empty state's hint on a soft capsule.
class Capsule final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.1f * 0.6f);  // a faint fill, softened further
        QPainterPath path;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, fill);
        p.end();
        QLabel::paintEvent(event);
    }
};

// The profile pane's backdrop: a hairline on its leading edge over the window background.
class Backdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::background());
        QColor rule = palette().color(QPalette::WindowText);
        rule.setAlphaF(0.12f);
        p.fillRect(QRect(0, 0, 1, height()), rule);
    }
};

}  // namespace

void TeamDetail::cancel(TeamChatState& state, const People& people)
{
    state.setPane(editedPerson(state, people) ? Pane::profile : Pane::thread);
}

void TeamDetail::done(const std::optional<Person>& saved, TeamChatState& state, const People& people)
{
    if (!saved) {
        state.setPane(Pane::thread);
        return;
    }
    if (editedPerson(state, people)) {
        state.setEditingPerson(std::nullopt);
        state.setPane(Pane::profile);
        return;
    }
    state.newChat();
    state.form().setPicks({pickFor(*saved, people)});
}

QString TeamDetail::pickFor(const Person& person, const People& people)
{
    const QList<Agent> missions = people.missions(person);
    if (!missions.isEmpty()) return missions.first().name + QLatin1Char('/') + person.name;
    return QStringLiteral("person:") + person.id;
}

QString TeamDetail::placeholderText(Pane pane)
{
    switch (pane) {
    case Pane::profile:
    case Pane::addMembers:
    case Pane::nameGroup:
    case Pane::thread:
    case Pane::newAgent: break;
    }
    return {};
}

TeamDetail::TeamDetail(AgentStore& store, TeamChatState& state, Voice& voice, People& people, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_voice(voice), m_people(people)
{
    m_stack = new QStackedLayout(this);

    m_emptyPage = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    m_empty = new Capsule(QStringLiteral("Select a chat to start messaging"), m_emptyPage);
    QFont font = m_empty->font();
    font.setPixelSize(13);
    m_empty->setFont(font);
    m_empty->setContentsMargins(12, 5, 12, 5);
    ToneColor::follow(m_empty, ToneColor::secondary());
    emptyLayout->addWidget(m_empty, 0, Qt::AlignCenter);
    m_stack->addWidget(m_emptyPage);

    // The thread and the profile over its trailing edge are placed by hand: the
    // thread gives up the profile's width, and may shrink to nothing.
    m_chatPage = new QWidget(this);
    m_chatPage->installEventFilter(this);
    m_profile = new Backdrop(m_chatPage);
    auto* profileLayout = new QVBoxLayout(m_profile);
    profileLayout->setContentsMargins(1, 0, 0, 0);  // the hairline stays clear
    TeamChatParts* parts = TeamChatParts::installed();
    m_profilePane = parts ? parts->profile(store, state, people, m_profile) : new QWidget(m_profile);
    profileLayout->addWidget(m_profilePane);
    m_stack->addWidget(m_chatPage);

    connect(&state, &TeamChatState::selectionChanged, this, &TeamDetail::follow);
    connect(&state.look(), &TeamChatLook::changed, this, &TeamDetail::place);  // the profile's inset
    follow();
}

QWidget* TeamDetail::current() const { return m_stack->currentWidget(); }

void TeamDetail::follow()
{
    const Pane pane = m_state.pane();
    const bool wasOpen = m_profileOpen;
    m_profileOpen = false;
    if (pane == Pane::newAgent) {
        const std::optional<Person> person = editedPerson(m_state, m_people);
        // Another person to edit is another form.
        const std::optional<QString> identity = m_state.editingPerson();
        if (!m_formBuilt || identity != m_formFor) {
            delete m_form;
            m_form = new PersonForm(
                m_people, person, [this] { cancel(m_state, m_people); },
                [this](const std::optional<Person>& saved) { done(saved, m_state, m_people); }, this);
            m_form->setAutoFillBackground(true);
            m_stack->addWidget(m_form);
            m_formFor = identity;
            m_formBuilt = true;
        }
        m_stack->setCurrentWidget(m_form);
        return;
    }
    if (m_form) {
        m_form->deleteLater();
        m_stack->removeWidget(m_form);
        m_form = nullptr;
        m_formBuilt = false;
    }
    // The new-chat and group panes are made when first shown and kept: they
    // hold nothing of their own, and the new-chat pane's key monitor lives
    // exactly while it shows.
    if (pane == Pane::addMembers) {
        if (!m_addMembers) {
            TeamChatParts* parts = TeamChatParts::installed();
            m_addMembers = parts ? parts->addMembers(m_store, m_state, this) : new QWidget(this);
            m_stack->addWidget(m_addMembers);
        }
        m_stack->setCurrentWidget(m_addMembers);
        return;
    }
    if (pane == Pane::nameGroup) {
        if (!m_nameGroup) {
            TeamChatParts* parts = TeamChatParts::installed();
            m_nameGroup = parts ? parts->nameGroup(m_store, m_state, this) : new QWidget(this);
            m_stack->addWidget(m_nameGroup);
        }
        m_stack->setCurrentWidget(m_nameGroup);
        return;
    }
    const auto chat = m_state.selected();
    if (!chat) {
        delete m_thread;
        m_thread = nullptr;
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    // Each chat gets a thread of its own, which comes scrolled to its newest line.
    if (!m_thread || m_thread->chat() != *chat) {
        delete m_thread;
        m_thread = new TeamThread(*chat, m_store, m_state, m_voice, m_chatPage);
        m_thread->setMinimumWidth(0);
        place();  // shown at its size, it makes the rows that fill it
        m_thread->show();
    }
    // Opening the profile shows it made for this chat at once; later changes
    // follow a turn of the event loop later.
    if (pane == Pane::profile && !wasOpen)
        if (TeamChatParts* parts = TeamChatParts::installed()) parts->refreshProfile(m_profilePane);
    m_profileOpen = pane == Pane::profile;
    m_profile->setVisible(pane == Pane::profile);
    m_profile->raise();
    place();
    m_stack->setCurrentWidget(m_chatPage);
}

void TeamDetail::place()
{
    const QRect all = m_chatPage->rect();
    const int inset = int(m_state.look().chatInset());
    if (m_thread) m_thread->setGeometry(0, 0, qMax(0, all.width() - inset), all.height());
    m_profile->setGeometry(all.width() - profileWidth - 1, 0, profileWidth + 1, all.height());
}

bool TeamDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chatPage && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}
