#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What the settings panes need of the live dock, lens expander and screenshot
// keys, which the shell owns: it fills these at start, and the parts that make
// those objects point them at their own. Until then every reading answers what
// the part holds before it has started and every action does nothing.
struct SettingsEntries {
    // The floating dock.
    std::function<bool()> overlayVisible = [] { return false; };
    std::function<void(bool)> setOverlayVisible = [](bool) {};
    // The lens expander: accessibility trust and typed abbreviations.
    std::function<bool()> expanderTrusted = [] { return false; };
    std::function<void(bool)> setExpanderTrusted = [](bool) {};
    std::function<bool()> expanderEnabled = [] { return false; };
    std::function<void(bool)> setExpanderEnabled = [](bool) {};
    // The lens sets on disk, in order, with how many lenses each holds.
    struct LensSet {
        QString name;
        int count = 0;
    };
    std::function<QList<LensSet>()> lensSets = [] { return QList<LensSet>{}; };
    // The screenshot keys.
    std::function<bool()> screenshotKeysOn = [] { return false; };
    std::function<void(bool)> setScreenshotKeysOn = [](bool) {};
    std::function<bool()> canCapture = [] { return false; };
    std::function<void(bool)> setCanCapture = [](bool) {};
    std::function<QString()> keysLabel = [] { return QString(); };
    std::function<bool()> monitorsInstalled = [] { return false; };
    std::function<std::optional<QDateTime>()> keysSeenAt = [] { return std::optional<QDateTime>(); };
    std::function<void()> installKeyMonitors = [] {};
    // Windows of other parts.
    std::function<void()> openLenses = [] {};
    std::function<void()> openWelcome = [] {};
    std::function<void()> openPairing = [] {};  // the phone pairing window
    // Each time the window comes on screen: calendar and mail permissions read again.
    std::function<void()> refreshAccess = [] {};

    static SettingsEntries& shared();
};
