#include "app/Navigation.h"

#include "base/Log.h"

namespace {

class Unset final : public Navigation {
    static void missing(const char* what) { Log::line(QString::fromUtf8(what) + QStringLiteral(": no navigation")); }

public:
    void openSettings() override { missing("settings window"); }
    void openSettingsAt(const QString&) override { missing("settings window"); }
    void openMirelSetup() override { missing("persona setup"); }
    void newMission() override { missing("new mission"); }
    void missionForm(const QString&) override { missing("mission form"); }
    void openStatusSheet(const QString&) override { missing("status sheet"); }
    void openGroupNameSheet(const QString&) override { missing("group name sheet"); }
    void openFeedbackPage() override { missing("feedback page"); }
    bool overlayVisible() override { return false; }
    void setOverlayVisible(bool) override { missing("overlay"); }
    void toggleSettings() override { missing("settings window"); }
    void confirmBotDisconnect() override { missing("bot disconnect"); }
    void openLenses() override { missing("lenses window"); }
    void openWelcome() override { missing("welcome window"); }
    void openPairing() override { missing("pairing window"); }
};

std::unique_ptr<Navigation>& current()
{
    static std::unique_ptr<Navigation> navigation = std::make_unique<Unset>();
    return navigation;
}

}  // namespace

Navigation& Navigation::shared()
{
    return *current();
}

void Navigation::install(std::unique_ptr<Navigation> navigation)
{
    current() = navigation ? std::move(navigation) : std::make_unique<Unset>();
}
