/*
 * Checks the template gallery against a real form model: tabs choose which tiles show, a tile's
 * click puts its template into the draft, and a change to the draft moves the mark on the tiles.
 * The gallery is rendered before its tiles are read, because their order is taken from their
 * positions.
 */
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Appearance.h"
#include "missions/MissionFormModel.h"
#include "missions/view/TemplateGallery.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Lists the visible tiles in reading order, with a star on the checked one: a checked "tile-price"
// becomes "price*". The positions mean something only once the gallery has been laid out.
QStringList tiles(const TemplateGallery& gallery)
{
    QStringList out;
    QList<QAbstractButton*> buttons = gallery.findChildren<QAbstractButton*>();
    // Sorts by row first, then from left to right, since findChildren() doesn't promise the order
    // on screen.
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (QAbstractButton* b : buttons)
        if (b->objectName().startsWith("tile-") && b->isVisibleTo(&gallery))
            out << b->objectName().mid(5) + (b->isChecked() ? "*" : "");
    return out;
}

}  // namespace

TEST(TemplateGallery, TabsChangeTheGridAndTilesTheDraft)
{
    EngineRoot root;
    AgentStore store(TestHome::dataFolder(), root.path());
    People people(TestHome::dataFolder());
    MissionFormModel model(store, people);
    model.open(MissionFormModel::blankDraft());
    TemplateGallery gallery(model);
    gallery.resize(560, 300);
    Render::grab(&gallery, QSize(560, 300));
    EXPECT_EQ(tiles(gallery), QStringList{"blank*"});

    model.edit([](MissionDraft& d) { d.title = "typed"; });
    // Changing the tab only browses: the typed title stays, and no tile is starred because none of
    // these is the draft's template yet.
    gallery.findChild<QAbstractButton*>("tab-Watch")->click();
    EXPECT_EQ(model.galleryTab(), "Watch");
    EXPECT_EQ(model.draft().title, "typed");
    Render::grab(&gallery, QSize(560, 300));
    EXPECT_EQ(tiles(gallery), (QStringList{"heartbeat", "package", "price", "page"}));
    EXPECT_TRUE(gallery.findChild<QAbstractButton*>("tab-Watch")->isChecked());
    EXPECT_FALSE(gallery.findChild<QAbstractButton*>("tab-Blank")->isChecked());

    gallery.findChild<QAbstractButton*>("tile-price")->click();
    EXPECT_EQ(model.draft().templateId, "price");
    EXPECT_EQ(tiles(gallery), (QStringList{"heartbeat", "package", "price*", "page"}));
    // No tile on this tab has this id, so the star leaves "price" and goes nowhere else.
    model.edit([](MissionDraft& d) { d.templateId = "goal"; });
    EXPECT_EQ(tiles(gallery), (QStringList{"heartbeat", "package", "price", "page"}));

    EXPECT_EQ(TemplateGallery::columnsFor(560), 3);
    EXPECT_EQ(TemplateGallery::columnsFor(100), 1);
    // Two columns of 170 and a gap of 8 just fit in 348. Three need 526, so 560 holds three but
    // not four, and a width below one column still gives one.
    EXPECT_EQ(TemplateGallery::columnsFor(170 * 2 + 8), 2);

    model.setGalleryTab("Follow");
    const QImage light = Render::grab(&gallery, QSize(560, 200));
    Render::save(light, "TemplateGallery-follow");
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&gallery, QSize(560, 200)), "TemplateGallery-follow-dark");
}
