/*
 * Describes the settings panes and decides which are shown. A pane is a number that indexes both
 * paneRows and rawValues(), so the two tables must keep the same order and length as the enum.
 * visible() filters allCases() by edition and by one setting.
 */
#include "app/SettingsPane.h"

#include "app/Flavor.h"
#include "platform/Defaults.h"

namespace {
struct PaneRow {
    const char* title;
    const char* icon;
    std::optional<Palette::System> color;
};
using S = Palette::System;
// Titles may differ from the raw names at the same position: "telegram" at 9 is titled
// "Assistant", and "tracking" at 10 is "Packages". A row without a colour holds nullopt, which
// color() passes on to its caller.
const PaneRow paneRows[] = {
    {"General", "gearshape.fill", std::nullopt},
    {"Chats", "message.fill", S::blue},
    {"Features", "switch.2", S::blue},
    {"Dock", "square.grid.2x2.fill", S::indigo},
    {"Lenses", "text.quote", S::mint},
    {"Screenshots", "camera.fill", S::teal},
    {"Voice", "waveform", S::pink},
    {"Models", "cpu.fill", S::purple},
    {"Toolbox", "wrench.and.screwdriver.fill", std::nullopt},
    {"Assistant", "paperplane.fill", S::cyan},
    {"Packages", "shippingbox.fill", S::green},
    {"Location", "location.fill", S::blue},
    {"Chief of Staff", "briefcase.fill", std::nullopt},
    {"Support", "heart.fill", S::red},
};
const SettingKey<bool> labsChief{"labs.chief", false};
}  // namespace

const QStringList& SettingsPane::rawValues()
{
    static const QStringList names{
        QStringLiteral("general"), QStringLiteral("chats"),   QStringLiteral("features"), QStringLiteral("dock"),
        QStringLiteral("lenses"),  QStringLiteral("screenshots"), QStringLiteral("voice"), QStringLiteral("models"),
        QStringLiteral("toolbox"), QStringLiteral("telegram"), QStringLiteral("tracking"), QStringLiteral("location"),
        QStringLiteral("chief"),   QStringLiteral("support"),
    };
    return names;
}

QString SettingsPane::rawValue() const
{
    return rawValues().at(int(m_value));
}

// The match is exact and case-sensitive: "dock" gives the pane at 3, "Dock" gives nothing. The
// check for a negative index keeps -1 from being cast to a Value and later used as a table index.
std::optional<SettingsPane> SettingsPane::fromRawValue(const QString& raw)
{
    const qsizetype at = rawValues().indexOf(raw);
    if (at < 0) return std::nullopt;
    return SettingsPane(Value(at));
}

QList<SettingsPane> SettingsPane::allCases()
{
    QList<SettingsPane> all;
    // Relies on general being the first value, support the last, and no gaps between them; a pane
    // added after support would be left out.
    for (int i = general; i <= support; ++i) all << SettingsPane(Value(i));
    return all;
}

QString SettingsPane::title() const { return QString::fromUtf8(paneRows[m_value].title); }
QString SettingsPane::icon() const { return QString::fromLatin1(paneRows[m_value].icon); }
std::optional<Palette::System> SettingsPane::color() const { return paneRows[m_value].color; }

// Edition 0 lists what it leaves out, so a new pane appears there by itself; editions 1 and 2 list
// what they show, so a new pane must be added by hand. An unknown number allows none.
bool SettingsPane::allowedIn(SettingsPane pane, int flavorNumber)
{
    switch (flavorNumber) {
    case 0: return pane != support;
    case 1:
        return pane == general || pane == chats || pane == voice || pane == models || pane == telegram
            || pane == tracking || pane == chief || pane == support;
    case 2: return pane == general || pane == features || pane == dock || pane == lenses || pane == screenshots;
    }
    return false;
}

QList<SettingsPane> SettingsPane::visible()
{
    const bool chiefOn = Defaults::shared().get(labsChief);
    const int edition = Flavor::current().number();
    QList<SettingsPane> shown;
    // The chief pane needs both the "labs.chief" setting, off by default, and an edition that
    // allows it: in edition 2 it stays hidden even with the setting on. The result keeps the
    // enum's order.
    for (SettingsPane pane : allCases())
        if ((pane != chief || chiefOn) && allowedIn(pane, edition)) shown << pane;
    return shown;
}
