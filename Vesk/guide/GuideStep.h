#pragma once
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

// One numbered step of an answer: what to do, where, and whether it is done.
// Targets are in screen points from the top-left of the primary screen.
struct GuideStep {
    enum class Kind { click, type, enter };

    int id = 0;                     // unique within one guide; numbering goes on across answers
    QString say;                    // the instruction shown and spoken
    std::optional<QRectF> target;   // the control's frame; none without a control on screen
    QString role;                   // the control's role word, empty without one
    std::optional<int> control;     // the control's number
    Kind kind = Kind::click;
    bool thenEnter = false;         // after typing, Return is expected too
    bool done = false;

    bool operator==(const GuideStep&) const = default;

    // The action from a step's words and the answer's optional action word.
    static std::pair<Kind, bool> kindOf(const QString& say, const std::optional<QString>& given);
    // "click", "type", "enter".
    static QString word(Kind kind);
};
