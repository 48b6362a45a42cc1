#pragma once
#include "platform/Service.h"

#include <QObject>
#include <functional>
#include <memory>

// The desktop's light or dark preference (the desktop portal's colour-scheme
// setting on Linux).
class ColorScheme : public Service<ColorScheme> {
public:
    enum class Preference { none, dark, light };

    static std::unique_ptr<ColorScheme> makeNative();

    // Asks the desktop. `answer` runs exactly once, later, on the thread of
    // `context`, unless `context` is destroyed first. A desktop that cannot
    // say (no session bus, no portal, an error, no reply in time) answers none.
    virtual void ask(QObject* context, std::function<void(Preference)> answer) = 0;
    // From now on until `context` is destroyed, `changed` runs on its thread each
    // time the user switches the desktop's scheme (the portal's SettingChanged). A
    // desktop that cannot say never calls it.
    virtual void watch(QObject* context, std::function<void(Preference)> changed) = 0;
};
