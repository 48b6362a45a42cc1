#pragma once
#include "guide/GuideAct.h"
#include "guide/GuideStep.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// Built-in replays of user acts against step lists, with the step each act
// should finish, and the bubble's corner for a few sets of rings. The
// simulation run checks them; the tests read the same table.
namespace GuideScenarios {

struct Act {
    QString label;
    GuideAct act;
    std::optional<int> expected;
};

struct Scenario {
    QString title;
    QList<GuideStep> steps;
    QList<Act> acts;
};

struct Corner {
    QString title;
    QList<QRectF> avoid;  // window-system space
    QString expected;     // "top right", "bottom left", …
};

// A step as the scenarios make them: role "textfield", no control number, the
// kind its words (and the given word) say.
GuideStep step(int id, const QString& say, const QRectF& target, const std::optional<QString>& given = std::nullopt);

const QList<Scenario>& scenarios();
const QList<Corner>& corners();

// "1 click, 2 type, 3 enter", "+enter" after a typing step that wants Return.
QString stepsLine(const QList<GuideStep>& steps);
// Where a panel of `size` with its bottom-left at `origin` sits in `area`.
QString placeWord(const QPointF& origin, const QSizeF& size, const QRectF& area);

inline const QRectF box{400, 200, 500, 40};
inline const QRectF small{1198, 171, 124, 36};
inline const QRectF grown{200, 460, 700, 60};
inline const QRectF far{0, 0, 10, 10};
inline const QRectF beside{1288, 171, 124, 36};
inline const QRectF second{100, 600, 80, 30};
inline const QSizeF panel{340, 450};
inline const QRectF area{0, 80, 1470, 820};

}  // namespace GuideScenarios
