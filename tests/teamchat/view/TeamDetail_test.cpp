// The detail pane: the person form's cancel and done rules and the new chat's
// pick, as plain functions over the state; on a real store offscreen, what each
// pane shows, the thread giving up the profile's width, the form rebuilt for
// another person, and the pane drawn with its profile.
#include "agents/People.h"
#include "agents/view/PersonForm.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChatState.h"
#include "profiles/view/ProfilePane.h"
#include <QAbstractButton>
#include "profiles/view/TeamAddMembers.h"
#include "profiles/view/TeamNameGroup.h"
#include "shell/TeamChatPartsLive.h"
#include "teamchat/view/TeamChatParts.h"
#include "teamchat/view/TeamDetail.h"
#include "teamchat/view/TeamThread.h"
#include "voice/Voice.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using Pane = TeamChatState::Pane;

// Only the id and the name are filled in and the other fields keep their defaults. The result
// plays the part of the person the form hands over when it is saved.
Person person(const QString& id, const QString& name)
{
    Person p;
    p.id = id;
    p.name = name;
    return p;
}

}  // namespace

TEST(TeamDetail, PersonFormCancelAndDoneChooseThePane)
{
    ChatData data;
    data.person("ann-1", DataFolder::personObject("ann-1", "Ann"));
    data.person("bo-2", DataFolder::personObject("bo-2", "Bo"));
    // Ann is a member of this mission through the "person" link to ann-1, while Bo belongs to
    // none. The two kinds of pick checked below rest on that difference.
    data.mission("mission-news", QJsonObject{{"title", "News"},
                                             {"satellites", QJsonArray{QJsonObject{{"name", "Ann"}, {"person", "ann-1"},
                                                                                    {"sources", QJsonObject{}}}}}});
    People people(data.path());

    // Each row runs cancel and then done. editingAfterDone is compared only in rows where done
    // does not end on addMembers, so its value in the first and third rows is not checked.
    const struct {
        const char* name;
        std::optional<QString> editing;
        bool saved;
        Pane cancelTo;
        Pane doneTo;
        std::optional<QString> editingAfterDone;
    } cases[] = {
        {"new person", std::nullopt, true, Pane::thread, Pane::addMembers, std::nullopt},
        {"existing person", QString("ann-1"), true, Pane::profile, Pane::profile, std::nullopt},
        {"unknown id is a new person", QString("gone-9"), true, Pane::thread, Pane::addMembers, QString("gone-9")},
        {"escape with nothing saved", QString("ann-1"), false, Pane::profile, Pane::thread, QString("ann-1")},
    };
    for (const auto& c : cases) {
        // A new state for each row keeps picks from an earlier row out of the exact list compared
        // below.
        TeamChatState state;
        state.setPane(Pane::newAgent);
        state.setEditingPerson(c.editing);
        // The choice turns on whether the edited id is known to people: ann-1 goes back to the
        // profile, while no id or gone-9 goes to the thread.
        TeamDetail::cancel(state, people);
        EXPECT_EQ(state.pane(), c.cancelTo) << c.name;

        // Cancel has moved the pane, so it is set back to the form. The edited id is not set
        // again: the last row expects ann-1 to outlast both calls.
        state.setPane(Pane::newAgent);
        // Whenever something is saved it is Bo, even in the row that edits Ann. That row still
        // ends on the profile, so the pane follows the edited id and not the person saved.
        const auto saved = c.saved ? std::optional<Person>(person("bo-2", "Bo")) : std::nullopt;
        TeamDetail::done(saved, state, people);
        EXPECT_EQ(state.pane(), c.doneTo) << c.name;
        if (c.doneTo != Pane::addMembers) {
            EXPECT_EQ(state.editingPerson(), c.editingAfterDone) << c.name;
        } else {
            EXPECT_EQ(state.form().picks(), QStringList{"person:bo-2"}) << c.name;
        }
    }

    // A new person already on a mission is picked as that mission's member.
    EXPECT_EQ(TeamDetail::pickFor(*people.person("ann-1"), people), "mission-news/Ann");
    // Bo is on no mission, so the pick falls back to the prefix "person:" and the id.
    EXPECT_EQ(TeamDetail::pickFor(*people.person("bo-2"), people), "person:bo-2");
    TeamChatState state;
    state.setPane(Pane::newAgent);
    // Nobody is being edited in this new state, so done treats Ann as new, and her mission
    // membership decides the pick.
    TeamDetail::done(people.person("ann-1"), state, people);
    EXPECT_EQ(state.pane(), Pane::addMembers);
    EXPECT_EQ(state.form().picks(), QStringList{"mission-news/Ann"});
}

TEST(TeamDetail, ShowsWhatThePaneAndSelectionSay)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning").result("Morning to you.");
    data.person("ann-1", DataFolder::personObject("ann-1", "Ann"));
    AgentStore& store = data.store();
    People people(data.path());
    FakeSpeechRecognizer recognizer;
    Voice voice{recognizer};
    // Locals are destroyed in reverse order, so the detail goes before the state, voice, people
    // and store it was given.
    TeamChatState state;
    TeamDetail detail(store, state, voice, people);
    // The widths below all derive from this 900.
    detail.resize(900, 600);
    detail.show();

    // The label sits inside a page, and current() returns the page, hence the comparison with the
    // label's parent.
    EXPECT_EQ(detail.current(), detail.emptyLabel()->parentWidget());
    EXPECT_EQ(detail.emptyLabel()->text(), "Select a chat to start messaging");
    EXPECT_FALSE(detail.thread());

    state.open(ChatID::mirel());
    ASSERT_TRUE(detail.thread());
    // The pointer is kept to show that this same thread outlasts the pane changes, up to the last
    // check of the test.
    TeamThread* thread = detail.thread();
    EXPECT_EQ(thread->chat(), ChatID::mirel());
    EXPECT_EQ(thread->width(), 900);
    // isVisibleTo asks about visibility relative to the detail, so the answer does not depend on
    // the window really being on screen.
    EXPECT_FALSE(detail.profilePane()->isVisibleTo(&detail));

    // The profile takes 341 points off the thread's trailing side; closing gives them back.
    state.setPane(Pane::profile);
    EXPECT_EQ(detail.thread(), thread);
    EXPECT_EQ(thread->width(), 900 - 341);
    EXPECT_TRUE(detail.profilePane()->isVisibleTo(&detail));
    // QRect::right() is left + width - 1, so a pane flush with the edge of a 900 wide detail ends
    // at 899.
    EXPECT_EQ(detail.profilePane()->geometry().right(), 899);
    // The real pane, as installed, made for the chat as it opens.
    auto* profile = qobject_cast<ProfilePane*>(detail.profile());
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(profile->tabBlock(), nullptr);
    EXPECT_EQ(profile->headerButton()->toolTip(), "Close");
    const QImage drawn = Render::grab(&detail, QSize(900, 600));
    Render::save(drawn, "TeamDetail-profile");
    state.setPane(Pane::thread);
    EXPECT_EQ(thread->width(), 900);
    EXPECT_FALSE(detail.profilePane()->isVisibleTo(&detail));

    // The new-chat and group panes are made once and kept.
    state.setPane(Pane::addMembers);
    ASSERT_TRUE(qobject_cast<TeamAddMembers*>(detail.addMembers()));
    EXPECT_EQ(detail.current(), detail.addMembers());
    state.setPane(Pane::nameGroup);
    ASSERT_TRUE(qobject_cast<TeamNameGroup*>(detail.nameGroup()));
    EXPECT_EQ(detail.current(), detail.nameGroup());
    QWidget* const made = detail.addMembers();
    state.setPane(Pane::addMembers);
    EXPECT_EQ(detail.current(), made);

    // The form is the person being edited's; another person is another form.
    state.setPane(Pane::newAgent);
    ASSERT_TRUE(detail.personForm());
    EXPECT_EQ(detail.current(), detail.personForm());
    EXPECT_FALSE(detail.personForm()->editing());
    // Watched through a guard, not by address: a new form may take the old one's place in memory.
    QPointer<PersonForm> fresh = detail.personForm();
    // The pane is already newAgent, so changing the edited id alone has to replace the form.
    state.setEditingPerson(QString("ann-1"));
    ASSERT_TRUE(detail.personForm());
    // QPointer turns null when its object is destroyed. No event loop runs in between, so the old
    // form must be deleted before the setter returns.
    EXPECT_TRUE(fresh.isNull());
    EXPECT_EQ(detail.personForm()->editing()->name, "Ann");
    // Ann is a known person, so escape ends where cancel would, on the profile, and the form is
    // dropped with its pane.
    detail.personForm()->escape();
    EXPECT_EQ(state.pane(), Pane::profile);
    EXPECT_FALSE(detail.personForm());
    EXPECT_EQ(detail.thread(), thread);
}

namespace {

// Parts that say which pane was asked for, by the name of the widget they make.
class NamedParts final : public TeamChatParts {
public:
    QStringList calls;
    // The widget is left empty apart from its name, and a parent passed in owns it.
    QWidget* made(const QString& name, QWidget* parent)
    {
        calls << name;
        auto* w = new QWidget(parent);
        w->setObjectName(name);
        return w;
    }
    QWidget* profile(AgentStore&, TeamChatState&, People&, QWidget* parent) override { return made("profile", parent); }
    // Logging the name of the widget received shows that the refresh gets the one profile() made.
    void refreshProfile(QWidget* profile) override { calls << "refresh " + profile->objectName(); }
    QWidget* addMembers(AgentStore&, TeamChatState&, QWidget* parent) override { return made("addMembers", parent); }
    QWidget* nameGroup(AgentStore&, TeamChatState&, QWidget* parent) override { return made("nameGroup", parent); }
    // The expected list has no "call" entry, so a preview started by switching panes would fail
    // the comparison.
    void previewCall(const ChatID&, AgentStore&, bool, bool) override { calls << "call"; }
    QWidget* callButton(const ChatID&, AgentStore&, QWidget*) override { return nullptr; }
    void refreshCallButton(QWidget*, const QString&, const ChatID&, const AgentStore&) override {}
    QWidget* callBar(Voice&, QWidget*) override { return nullptr; }
    int callBarHeight(const QWidget*, int) override { return 0; }
    std::optional<ChatID> callChat() override { return std::nullopt; }
    void endCall() override {}
    void followCall(QObject*, std::function<void()>) override {}
    bool callable(const ChatID&, const AgentStore&) override { return false; }
    void startCall(const ChatID&, AgentStore&) override {}
    QString missingNeeds() override { return {}; }
};

// Puts the program's parts back when the case ends.
struct LivePartsBack {
    // Installed parts are shared by the whole program. A destructor also runs when an ASSERT
    // returns early, so later tests get the live parts either way.
    ~LivePartsBack() { TeamChatPartsLive::install(); }
};

}  // namespace

TEST(TeamDetail, PanesComeFromTheInstalledPartsOrStayEmpty)
{
    // Declared first, so it is destroyed last, after the details that use the replaced parts.
    LivePartsBack back;
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning").result("Morning to you.");
    AgentStore& store = data.store();
    People people(data.path());
    FakeSpeechRecognizer recognizer;
    Voice voice{recognizer};

    auto named = std::make_unique<NamedParts>();
    // Taken before the move, which leaves named empty. It is read only while these parts are
    // installed.
    NamedParts* parts = named.get();
    TeamChatParts::install(std::move(named));
    {
        // The inner block destroys this detail before the parts it was built from are replaced.
        TeamChatState state;
        TeamDetail detail(store, state, voice, people);
        state.open(ChatID::mirel());
        // Opening the profile twice gives one "profile" and two "refresh profile" entries, as the
        // first opening refreshes too. The second visit to addMembers logs nothing.
        state.setPane(Pane::profile);
        state.setPane(Pane::thread);
        state.setPane(Pane::profile);
        state.setPane(Pane::addMembers);
        state.setPane(Pane::nameGroup);
        state.setPane(Pane::addMembers);
        EXPECT_EQ(detail.profile()->objectName(), "profile");
        EXPECT_EQ(detail.current(), detail.addMembers());
        EXPECT_EQ(detail.addMembers()->objectName(), "addMembers");
        EXPECT_EQ(detail.nameGroup()->objectName(), "nameGroup");
        // Each pane made once; the profile refreshed each time it opens.
        EXPECT_EQ(parts->calls, (QStringList{"profile", "refresh profile", "refresh profile", "addMembers", "nameGroup"}));
    }

    // Nothing installed: the panes are there to switch to, and empty.
    TeamChatParts::install(nullptr);
    TeamChatState state;
    TeamDetail detail(store, state, voice, people);
    state.open(ChatID::mirel());
    state.setPane(Pane::profile);
    EXPECT_TRUE(detail.profilePane()->isVisibleTo(&detail));
    ASSERT_TRUE(detail.profile());
    EXPECT_TRUE(detail.profile()->children().isEmpty());
    state.setPane(Pane::addMembers);
    ASSERT_TRUE(detail.addMembers());
    EXPECT_EQ(detail.current(), detail.addMembers());
    EXPECT_TRUE(detail.addMembers()->children().isEmpty());
}
