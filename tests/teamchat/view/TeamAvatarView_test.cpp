// Avatars of every case drawn offscreen: the group layout table, the group
// circle in light and dark (and on a selected row), the clamped look.
#include "app/Appearance.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QHBoxLayout>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using Place = TeamAvatarView::Place;
const QColor red(220, 40, 40);

int distance(const QColor& a, const QColor& b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// The colour at a point of an avatar given as fractions of its size from its centre.
QColor at(const QImage& image, qreal size, qreal fx, qreal fy)
{
    return image.pixelColor(int(size / 2 + fx * size), int(size / 2 + fy * size));
}

QImage drawn(TeamAvatarView& view, const QColor& window)
{
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, window);
    view.setPalette(pal);
    view.setAutoFillBackground(true);
    return Render::grab(&view, view.size());
}

TeamAvatar member(const char* letter)
{
    return TeamAvatar::initial(letter, red);
}

}  // namespace

TEST(TeamAvatarView, GroupPlacesByMemberCount)
{
    EXPECT_EQ(TeamAvatarView::places(0), QList<Place>{});
    EXPECT_EQ(TeamAvatarView::places(1), (QList<Place>{{0.52, -0.14, -0.12}}));
    EXPECT_EQ(TeamAvatarView::places(2), (QList<Place>{{0.58, -0.13, -0.11}, {0.42, 0.20, 0.20}}));
    EXPECT_EQ(TeamAvatarView::places(3), (QList<Place>{{0.52, -0.14, -0.12}, {0.32, 0.24, -0.20}, {0.32, 0.27, 0.15}}));
    const QList<Place> four{{0.52, -0.14, -0.12}, {0.32, 0.24, -0.20}, {0.32, 0.27, 0.15}, {0.28, -0.07, 0.30}};
    EXPECT_EQ(TeamAvatarView::places(4), four);
    EXPECT_EQ(TeamAvatarView::places(5), four);

    using Palette::Tone;
    EXPECT_EQ(TeamAvatarView::groupFill(std::nullopt, false, Tone::light), QColor::fromRgbF(0, 0, 0, 0.05));
    EXPECT_EQ(TeamAvatarView::groupFill(std::nullopt, false, Tone::dark), QColor::fromRgbF(1, 1, 1, 0.13));
    EXPECT_EQ(TeamAvatarView::groupFill(std::nullopt, true, Tone::dark), QColor::fromRgbF(1, 1, 1, 0.30));
    EXPECT_NEAR(TeamAvatarView::groupFill(red, false, Tone::light).alphaF(), 0.35, 0.001);
    EXPECT_NEAR(TeamAvatarView::groupFill(red, true, Tone::light).alphaF(), 0.55, 0.001);
    EXPECT_EQ(TeamAvatarView::groupFill(red, true, Tone::light).red(), 220);
}

TEST(TeamAvatarView, GroupCircleFollowsTheAppearanceAndMembersDrawWhereTheTableSays)
{
    const qreal size = 100;
    const QColor light(0xEC, 0xEC, 0xEC), dark(0x1E, 0x1E, 0x1E);
    TeamAvatarView five(TeamAvatar::group({member("A"), member("B"), member("C"), member("D"), member("E")}), size);
    const QImage inLight = drawn(five, light);
    // A free spot of the disc: 5 % black over the light window, then 13 % white over the dark one.
    const QColor faintGrey = at(inLight, size, -0.30, 0.30);
    EXPECT_LT(faintGrey.red(), light.red());
    EXPECT_LE(distance(faintGrey, QColor(224, 224, 224)), 3) << faintGrey.name().toStdString();
    const QImage inDark = drawn(five, dark);  // only the palette changed: the view redraws
    const QColor faintWhite = at(inDark, size, -0.30, 0.30);
    EXPECT_GT(faintWhite.red(), dark.red());
    EXPECT_LE(distance(faintWhite, QColor(59, 59, 59)), 3) << faintWhite.name().toStdString();
    // Outside the disc the window shows.
    EXPECT_EQ(at(inDark, size, -0.49, -0.49), dark);
    // Member 4 lies at (-0.07, 0.30); a fifth member has no place.
    EXPECT_GT(at(inDark, size, -0.07, 0.36).red(), 150);
    // On a selected row, white at 30 %.
    five.setOnAccent(true);
    EXPECT_LE(distance(at(drawn(five, dark), size, -0.30, 0.30), QColor(98, 98, 98)), 3);

    // Two members: the first large, up and left; the second down and right.
    TeamAvatarView two(TeamAvatar::group({member("A"), member("B")}, QColor(0, 0, 255)), size);
    const QImage pair = drawn(two, light);
    EXPECT_GT(at(pair, size, -0.13 - 0.25, -0.11).red(), 150);  // inside the 0.58 avatar
    EXPECT_GT(at(pair, size, 0.20 + 0.18, 0.20).red(), 150);    // inside the 0.42 avatar
    // The group's own colour at 35 % where no member covers.
    const QColor tinted = at(pair, size, -0.05, 0.40);
    EXPECT_GT(tinted.blue(), tinted.red() + 40) << tinted.name().toStdString();

    // One member: 0.52 of the size, up and to the left.
    TeamAvatarView one(TeamAvatar::group({member("A")}), size);
    const QImage single = drawn(one, light);
    EXPECT_GT(at(single, size, -0.14 - 0.24, -0.12).red(), 150);
    EXPECT_LT(at(single, size, 0.30, 0.30).red(), 240);  // the faint disc, no member
    EXPECT_GT(at(single, size, 0.30, 0.30).red(), 200);
}

TEST(TeamAvatarView, EveryCaseInLightAndDark)
{
    const QList<TeamAvatar> cases{
        TeamAvatar::mirel(),
        TeamAvatar::symbol("person.3.fill", QColor(255, 149, 0)),
        TeamAvatar::initial("L", QColor(52, 199, 89)),
        TeamAvatar::emoji(QStringLiteral("🚀")),
        TeamAvatar::emoji(QStringLiteral("🦊"), QColor(255, 159, 10)),
        TeamAvatar::group({TeamAvatar::mirel(), member("A")}),
        TeamAvatar::group({TeamAvatar::mirel(), member("A"), TeamAvatar::symbol("newspaper", QColor(0, 122, 255)),
                           TeamAvatar::emoji(QStringLiteral("🦊")), member("E")}),
        TeamAvatar::group({member("A"), TeamAvatar::group({member("B"), member("C")})}, QColor(175, 82, 222)),
    };
    // A stored look beyond the last draws the last (purple); a negative one the first.
    Defaults::shared().setInteger("mirel.look", 7);
    EXPECT_EQ(Mirel::lookIndex(), 3);
    for (bool dark : {false, true}) {
        QWidget sheet;
        sheet.setPalette(Appearance::palette(dark));
        sheet.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&sheet);
        QList<TeamAvatarView*> views;
        for (const TeamAvatar& avatar : cases) {
            views << new TeamAvatarView(avatar, 64);
            row->addWidget(views.last());
        }
        auto* selected = new TeamAvatarView(cases[6], 64, true);
        QPalette accent = sheet.palette();
        accent.setColor(QPalette::Window, accent.color(QPalette::Highlight));
        selected->setPalette(accent);
        selected->setAutoFillBackground(true);
        row->addWidget(selected);
        const QImage image = Render::grab(&sheet, QSize(9 * 72 + 20, 84), 2);
        Render::save(image, dark ? "team-avatars-dark" : "team-avatars-light");
        // Look 3 is purple: its disc is more red and blue than green.
        const QColor look = image.pixelColor(views[0]->geometry().center().x() * 2, (views[0]->geometry().top() + 6) * 2);
        EXPECT_GT(look.blue(), look.green() + 40) << look.name().toStdString();
        EXPECT_GT(look.red(), look.green()) << look.name().toStdString();
    }
    Defaults::shared().setInteger("mirel.look", -2);
    EXPECT_EQ(Mirel::lookIndex(), 0);
}
