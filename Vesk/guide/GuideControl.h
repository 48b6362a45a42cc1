#pragma once
#include "platform/Accessibility.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// One numbered control of the screen the guide was asked about. Frames are in
// screen points from the top-left of the primary screen, y downwards.
struct GuideControl {
    int n = 0;       // from 1, unique in one question's list
    QString role;    // the short role word: "button", "textfield", "menubaritem", "dockitem"
    QString label;   // at most 60 characters
    QRectF frame;
    std::optional<Accessibility::Handle> element;  // to read it again later

    bool operator==(const GuideControl&) const = default;
};
using GuideControls = QList<GuideControl>;
