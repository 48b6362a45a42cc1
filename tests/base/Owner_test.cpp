// The owner of long-lived objects: made once on first use, destroyed newest first,
// an inner owner in place of the outer one while it lives.
#include "base/Owner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& gone()
{
    static std::vector<std::string> g;
    return g;
}

struct Settings {
    ~Settings() { gone().push_back("settings"); }
    static Settings& shared() { return Owner::current().get<Settings>([] { return new Settings; }); }
};

// Made from the settings, as the store is: the settings must outlive it.
struct Store {
    Settings& settings;
    Store() : settings(Settings::shared()) {}
    ~Store() { gone().push_back("store"); }
    static Store& shared() { return Owner::current().get<Store>([] { return new Store; }); }
};

// Reads the store while it goes, as a model that saves on the way out.
struct Model {
    ~Model() { gone().push_back(std::string("model, store ") + (Owner::current().find<Store>() ? "alive" : "gone")); }
    static Model& shared() { return Owner::current().get<Model>([] { return new Model; }); }
};

}  // namespace

TEST(Owner, MakesEachObjectOnceAndDestroysThemNewestFirst)
{
    gone().clear();
    {
        Owner owner;
        Store& store = Store::shared();
        EXPECT_EQ(&Store::shared(), &store);
        EXPECT_EQ(&store.settings, &Settings::shared());
        Model::shared();
        EXPECT_EQ(owner.size(), 3u);
    }
    // The settings were made inside the store's making, so before it: they go last.
    EXPECT_EQ(gone(), (std::vector<std::string>{"model, store alive", "store", "settings"}));
}

TEST(Owner, AnInnerOwnerStartsAfreshAndGivesWayWhenItGoes)
{
    gone().clear();
    Owner outer;
    Settings& kept = Settings::shared();
    {
        Owner inner;
        EXPECT_EQ(&Owner::current(), &inner);
        EXPECT_NE(&Settings::shared(), &kept);
    }
    EXPECT_EQ(gone(), std::vector<std::string>{"settings"});
    EXPECT_EQ(&Owner::current(), &outer);
    EXPECT_EQ(&Settings::shared(), &kept);

    outer.clear();
    EXPECT_EQ(outer.size(), 0u);
    EXPECT_EQ(outer.find<Settings>(), nullptr);
    EXPECT_EQ(gone(), (std::vector<std::string>{"settings", "settings"}));
}
