/*
 * Drives the form for creating and editing a person through real key presses and clicks, then
 * checks the callbacks and the JSON files that result. Input goes to child widgets found by object
 * name, saving goes through People into a temporary data folder, and the form reports back through
 * its done and cancel callbacks. The last test draws the form into images and checks a few pixels
 * and positions. Renaming a child widget therefore breaks these tests.
 */
#include "agents/view/PersonForm.h"
#include "agents/People.h"
#include "ui/ColorSwatch.h"
#include "ui/ToggleSwitch.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include "app/Appearance.h"
#include <gtest/gtest.h>

namespace {

// The count separates a form that has not finished from one that finished without a person.
struct FormOutcome {
    int calls = 0;
    std::optional<Person> person;
};

// The returned callback holds a reference, so the outcome has to be declared before the form and
// outlive it.
PersonForm::Done recorder(FormOutcome& outcome)
{
    return [&outcome](const std::optional<Person>& p) {
        ++outcome.calls;
        outcome.person = p;
    };
}

// Shows the form without putting a window on the screen. Filling and layout that happen on showing
// are done once the pending events have run, so tests call this before they touch any field.
void show(PersonForm& form)
{
    form.setAttribute(Qt::WA_DontShowOnScreen, true);
    form.resize(720, 900);
    form.show();
    QApplication::processEvents();
}

// A missing widget is reported by its name, which also catches one that exists with another type.
template <class W>
W* child(QWidget& form, const QString& name)
{
    W* w = form.findChild<W*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

}  // namespace

TEST(PersonForm, TypingAndDoneWriteTheExpectedPerson)
{
    DataFolder data;
    People people(data.path());
    FormOutcome outcome;
    PersonForm form(people, std::nullopt, {}, recorder(outcome));
    show(form);
    auto* done = child<QPushButton>(form, "done");
    EXPECT_EQ(child<QLabel>(form, "title")->text(), "New agent");
    EXPECT_FALSE(done->isEnabled());
    // A name of spaces does not count as a name, so Done stays disabled. The spaces remain in the
    // field, and the saved name is trimmed to "scout".
    QTest::keyClicks(child<QLineEdit>(form, "name"), "  ");
    EXPECT_FALSE(done->isEnabled());
    QTest::keyClicks(child<QLineEdit>(form, "name"), "scout");
    EXPECT_TRUE(done->isEnabled());
    // The field is split at the comma and a leading "r/" is dropped, giving "ClaudeAI" and
    // "LocalLLaMA".
    QTest::keyClicks(child<QLineEdit>(form, "reddit"), "r/ClaudeAI, LocalLLaMA");
    // A field with nothing but spaces leaves no "hn" key among the saved sources.
    QTest::keyClicks(child<QLineEdit>(form, "hn"), "   ");
    QTest::mouseClick(child<ColorSwatch>(form, "color-teal"), Qt::LeftButton);
    // Switching off this group is saved as the names of its tools, WebFetch and WebSearch.
    QTest::mouseClick(child<ToggleSwitch>(form, "group-web"), Qt::LeftButton);
    auto* effort = child<QComboBox>(form, "effort");
    effort->setCurrentIndex(effort->findData("high"));
    // Setting the index from code does not emit activated(), which Qt sends only for a choice by
    // the user, so the test emits it.
    Q_EMIT effort->activated(effort->currentIndex());
    EXPECT_TRUE(child<ColorSwatch>(form, "color-teal")->chosen());
    EXPECT_FALSE(child<ColorSwatch>(form, "color-blue")->chosen());

    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.person);
    // The id is made during the save and names the file, so the path is known only from the
    // outcome.
    const auto file = Json::readObject(data.peopleDir() + "/" + outcome.person->id + ".json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->value("name").toString(), "scout");
    EXPECT_EQ(file->value("sources").toObject(),
              (QJsonObject{{"reddit", QJsonArray{"ClaudeAI", "LocalLLaMA"}}, {"web", QJsonArray{}}}));
    EXPECT_EQ(file->value("color").toString(), "teal");
    EXPECT_EQ(file->value("effort").toString(), "high");
    // The voice was not touched, so this is the default that a new person gets.
    EXPECT_EQ(file->value("voice").toString(), "af_heart");
    EXPECT_EQ(file->value("toolsOff").toArray(), (QJsonArray{"WebFetch", "WebSearch"}));
    // Values that were not set are left out of the file altogether.
    EXPECT_FALSE(file->contains("model") || file->contains("sayAs") || file->contains("vacation"));
    EXPECT_TRUE(form.problem().isEmpty());
}

TEST(PersonForm, AFailedSaveKeepsTheFormOpenWithTheReason)
{
    DataFolder data;
    People people(data.path());
    Person ann;
    ann.id = "ann-1";
    ann.name = "Ann";
    ASSERT_TRUE(people.save(ann));
    FormOutcome outcome;
    PersonForm form(people, ann, [] {}, recorder(outcome));
    show(form);
    EXPECT_EQ(child<QLineEdit>(form, "name")->text(), "Ann");  // filled when shown
    EXPECT_EQ(child<QLabel>(form, "title")->text(), "Edit Ann");
    EXPECT_FALSE(form.findChild<ToggleSwitch*>("assign-x"));

    // The file's place is taken by a folder: the save cannot succeed.
    QFile::remove(data.peopleDir() + "/ann-1.json");
    QDir().mkpath(data.peopleDir() + "/ann-1.json");
    child<QLineEdit>(form, "role")->setFocus();
    QTest::keyClicks(child<QLineEdit>(form, "role"), "Scout");
    // Return in a text field tries to save, as a click on Done does.
    QTest::keyClick(child<QLineEdit>(form, "role"), Qt::Key_Return);
    // A failed save does not call back, so the owner has no reason to close the form and the typed
    // role stays in its field.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(form.problem().startsWith("Couldn't save Ann"));
    EXPECT_FALSE(child<QLabel>(form, "problem")->isHidden());
    EXPECT_EQ(child<QLineEdit>(form, "role")->text(), "Scout");

    // With the place free again the same form can be saved, and success clears the earlier
    // message.
    QDir().rmdir(data.peopleDir() + "/ann-1.json");
    QTest::mouseClick(child<QPushButton>(form, "done"), Qt::LeftButton);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.person->role, "Scout");
    EXPECT_TRUE(form.problem().isEmpty());
}

TEST(PersonForm, EscapeCancelsOrAnswersNothing)
{
    DataFolder data;
    People people(data.path());
    FormOutcome outcome;
    int cancels = 0;
    // With a cancel callback, Escape calls that one and leaves the done callback alone, even
    // though a name has been typed.
    PersonForm withCancel(people, std::nullopt, [&] { ++cancels; }, recorder(outcome));
    show(withCancel);
    QTest::keyClicks(child<QLineEdit>(withCancel, "name"), "Rita");
    QTest::keyClick(child<QLineEdit>(withCancel, "name"), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(outcome.calls, 0);

    // Without one, Escape finishes through the done callback with no person. The outcome is shared
    // with the first form, so a count of 1 also shows that the first added nothing.
    PersonForm without(people, std::nullopt, {}, recorder(outcome));
    show(without);
    QTest::keyClick(child<QLineEdit>(without, "name"), Qt::Key_Escape);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.person);
    // The folder is not even created, so neither form wrote anything on the way out.
    EXPECT_FALSE(QDir(data.peopleDir()).exists());
}

TEST(PersonForm, OffersMissionsToANewPersonAndThePlayButtonNeedsTheModel)
{
    DataFolder data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    People people(data.path());
    FormOutcome outcome;
    PersonForm form(people, std::nullopt, {}, recorder(outcome));
    QSignalSpy samples(&form, &PersonForm::sampleRequested);
    show(form);
    ASSERT_EQ(form.missions().size(), 1);
    auto* play = child<QToolButton>(form, "play");
    // The voice model is not in the data folder yet, so there is nothing to play a sample with.
    EXPECT_FALSE(play->isEnabled());
    ASSERT_TRUE(Files::writeAtomic(data.path() + "/voices/kokoro/model.onnx", "x"));
    // The form looks for the model when it is shown, so it is hidden and shown again to notice the
    // new file.
    form.hide();
    show(form);
    EXPECT_TRUE(play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_EQ(samples.count(), 1);
    // The name field is still empty here, so the sample speaks of a new agent.
    EXPECT_EQ(samples.at(0).at(0).value<PersonFormModel::Sample>().text, "Hi, I'm your new agent. This is how I sound.");

    QTest::keyClicks(child<QLineEdit>(form, "name"), "Rita");
    QTest::mouseClick(child<ToggleSwitch>(form, "assign-mission-news"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(form, "done"), Qt::LeftButton);
    ASSERT_TRUE(outcome.person);
    // The assignment is stored with the mission and not with the person: the mission's last
    // satellite carries the new person's id.
    const auto mission = Mission::read(data.agentDir("mission-news") + "/mission.json");
    ASSERT_TRUE(mission && mission->satellites);
    EXPECT_EQ(mission->satellites->last().person, outcome.person->id);
}

TEST(PersonForm, RendersItsSections)
{
    DataFolder data;
    data.mission("mission-news", QJsonObject{{"title", "Morning news"}, {"kind", "watch"}});
    People people(data.path());
    Person p;
    p.id = "rita-1";
    p.name = "Rita";
    p.role = "Researcher";
    p.about = "Reads everything about agents\nand writes it up.";
    p.sources.reddit = {"ClaudeAI"};
    p.color = "orange";
    p.toolsOff = QStringList{"WebSearch", "WebFetch"};
    PersonForm editing(people, p, {}, [](const std::optional<Person>&) {});
    // The height is chosen large so that all the sections fit into one image.
    const QImage edit = Render::grab(&editing, QSize(720, 1700));
    Render::save(edit, "PersonForm-edit");
    PersonForm fresh(people, std::nullopt, {}, [](const std::optional<Person>&) {});
    const QImage blank = Render::grab(&fresh, QSize(720, 1900));
    Render::save(blank, "PersonForm-new");
    // The same form in the dark appearance, to look at.
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application, so the light one is put back below before
    // other tests run.
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&editing, QSize(720, 1700)), "PersonForm-edit-dark");
    QApplication::setPalette(light);

    // The avatar is drawn in the person's colour, the blank form's in blue.
    const auto avatarPixel = [](const QImage& image) { return image.pixelColor(20 + 28, 20 + 28); };
    // The pixel at (48, 48) lies 28 points inside an avatar that starts at (20, 20). Orange is
    // entry 4 of the colours and blue is entry 0.
    EXPECT_EQ(avatarPixel(edit), Person::colors().at(4).color);
    EXPECT_EQ(avatarPixel(blank), Person::colors().at(0).color);
    // Done sits 16 points from the top trailing corner, in the accent colour.
    auto* done = fresh.findChild<QPushButton*>("done");
    ASSERT_TRUE(done);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, so a
    // 16 point margin in 720 ends at 703.
    EXPECT_EQ(done->geometry().right(), 720 - 16 - 1);
    EXPECT_EQ(done->geometry().top(), 16);
}
