// The pairing view over the shared registry, and its pictures light and dark.
#include "phone/view/OlvekPairView.h"

#include "FakeComputerName.h"
#include "app/Features.h"
#include "base/Json.h"
#include "phone/view/OlvekPair.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Puts the OlvekPairView widget over the shared Olvek registry and reads it back through its
// visible labels and its buttons, then saves pictures of it. The views built here get their routes
// from a canned lookup, and settle() waits for that lookup before a test reads any text. Phones
// are paired through the registry's request handler while a view may be open, so the view has to
// follow the registry without being told. Registry, phone feature and palette are shared by the
// whole process.
OlvekPairModel::Lookup routes(const QJsonArray& list)
{
    return [list]() -> QCoro::Task<OlvekPairing::Routes> { co_return OlvekPairing::Routes{list, std::nullopt}; };
}

// Finds the first button with exactly this text at any depth, hidden ones included, or null.
// Callers check visibility themselves.
QPushButton* button(QWidget* in, const QString& text)
{
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Matches a label's whole text. isVisibleTo() asks whether the label would show if the view did,
// so the answer doesn't depend on the view being on screen.
bool showsText(QWidget* in, const QString& text)
{
    for (QLabel* label : in->findChildren<QLabel*>())
        if (label->isVisibleTo(in) && label->text() == text) return true;
    return false;
}

// The view over its window colour, as the window shows it.
QImage picture(OlvekPairView& view)
{
    Render::grab(&view, {520, 600});
    QImage image(QSize(520, 600), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before the view is drawn over it.
    image.fill(view.palette().color(QPalette::Window));
    view.render(&image);
    return image;
}

void settle(OlvekPairView& view)
{
    Render::grab(&view, {520, 600});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().checking(); }, 10000));
    // Laying out an inner widget can post a new request to its parent, so the posted requests are
    // delivered in several rounds.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Makes a fresh code each time, because a code pairs one phone. The name goes into the JSON
// unescaped, so it must hold no quotes or backslashes.
void pairOne(const QString& name)
{
    Olvek& olvek = Olvek::shared();
    olvek.pairing().newCode();
    const HttpReply reply = QCoro::waitFor(olvek.requests().handle("POST", "/olvek/pair", {}, std::nullopt,
                                                        ("{\"code\":\"" + olvek.pairing().code()->value + "\",\"device_name\":\"" + name + "\"}").toUtf8()));
    ASSERT_EQ(reply.status, 200);
}

}  // namespace

TEST(OlvekPairView, TheCallsRowGoesOnceItsButtonTurnsCallsOn)
{
    Features::set(Feature::phone, false);
    OlvekPairView view(routes({}), nullptr);
    settle(view);
    EXPECT_TRUE(showsText(&view, "Calls are off on this computer."));
    QPushButton* turnOn = button(&view, "Turn on Calls with Mirel");
    ASSERT_TRUE(turnOn);
    // The row must go within the click itself, since nothing settles the view before the next
    // checks.
    turnOn->click();
    EXPECT_TRUE(Features::on(Feature::phone));
    EXPECT_FALSE(showsText(&view, "Calls are off on this computer."));
    EXPECT_TRUE(showsText(&view, "No address for this computer yet."));
    EXPECT_TRUE(showsText(&view, "None yet."));
}

TEST(OlvekPairView, APhoneRowHasCallOnlyWithATokenAndRemoveUnpairs)
{
    FakeComputerName name(QStringLiteral("Desk"));
    OlvekPairView view(routes({}), nullptr);
    settle(view);
    // Copied before pairing, because the model has no such text once the code is spent.
    const QString until = *view.model().worksUntil();
    EXPECT_TRUE(showsText(&view, until));
    pairOne("Desk iPhone");
    EXPECT_TRUE(showsText(&view, "Paired!"));
    EXPECT_FALSE(showsText(&view, until));
    // The button is already there without a push token, just hidden; setPush() below makes it
    // visible.
    EXPECT_FALSE(button(&view, "Call")->isVisibleTo(&view));
    Olvek::shared().setPush(QStringLiteral("ab12"), std::nullopt, Olvek::shared().devices().first().device_id);
    EXPECT_TRUE(button(&view, "Call")->isVisibleTo(&view));
    EXPECT_EQ(button(&view, "Call")->toolTip(), "Mirel rings this iPhone like a phone call");
    EXPECT_TRUE(showsText(&view, "Needs the APNs key: put AuthKey_<KEYID>.p8 in ~/.vesk/apns so Mirel can ring your iPhone."));
    // The code was spent by the pairing. With no phone left, the panel changes from "Paired!" to
    // "This code ran out."
    button(&view, "Remove")->click();
    EXPECT_TRUE(Olvek::shared().devices().isEmpty());
    EXPECT_TRUE(showsText(&view, "None yet."));
    EXPECT_TRUE(showsText(&view, "This code ran out."));
}

TEST(OlvekPairView, ShowOpensOneWindowTitledPairYourIPhone)
{
    OlvekPair::show();
    QWidget* first = OlvekPair::window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Pair your iPhone");
    first->close();
    EXPECT_EQ(OlvekPair::window(), first);  // closing only hides it
    OlvekPair::show();
    EXPECT_EQ(OlvekPair::window(), first);
    EXPECT_TRUE(first->isVisible());
    // Showing the window also leaves a live code in the shared registry.
    EXPECT_TRUE(Olvek::shared().pairing().code());
    OlvekPair::resetForTesting();
}

// Pictures for a look by eye: a QR code with one paired phone, and no address.
TEST(OlvekPairView, PicturesLightAndDark)
{
    FakeComputerName name(QStringLiteral("Desk"));
    pairOne("Desk iPhone");
    Olvek::shared().setPush(QStringLiteral("ab12"), std::nullopt, Olvek::shared().devices().first().device_id);
    // Kept so that the end of the test can put it back; the palette belongs to the whole
    // application.
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? Render::darkPalette() : light);
        const QString tone = dark ? "-dark" : "-light";
        {
            // pairOne() spent its code, and this view must show one, so each tone starts with a
            // new code.
            Olvek::shared().pairing().newCode();
            OlvekPairView view(routes(QJsonArray{QJsonObject{{"kind", "tailnet"}, {"url", "https://desk.tail1234.ts.net"}}}), nullptr);
            settle(view);
            EXPECT_EQ(view.model().panel().kind, OlvekPairModel::Panel::Kind::code);
            const QImage image = picture(view);
            Render::save(image, "olvek-pair-qr" + tone);
            EXPECT_EQ(image.size(), QSize(520, 600));
        }
        {
            // The code made above is still live, but without a route the panel shows the message
            // instead of a QR code.
            OlvekPairView view(routes({}), nullptr);
            settle(view);
            EXPECT_TRUE(showsText(&view, "No address for this computer yet."));
            Render::save(picture(view), "olvek-pair-no-address" + tone);
        }
    }
    QApplication::setPalette(light);
}
