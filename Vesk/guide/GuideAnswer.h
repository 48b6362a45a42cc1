#pragma once
#include <QList>
#include <QString>
#include <optional>

// The guide agent's answer as read from its result text: the steps in order,
// what comes after them, and whether they finish the goal.
struct GuideAnswer {
    struct Step {
        QString say;
        std::optional<int> target;   // a control number
        std::optional<QString> kind; // the action word given ("do")
        bool operator==(const Step&) const = default;
    };

    QList<Step> steps;  // at most `mostSteps`
    QString after;
    bool done = false;

    bool operator==(const GuideAnswer&) const = default;

    static constexpr int mostSteps = 9;

    // The JSON object from the first "{" to the last "}" of the text; nothing
    // when there is none, it does not read, or it holds neither steps nor a "say".
    static std::optional<GuideAnswer> parse(const QString& text);
};
