#pragma once
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// One row of the render mode's scene table: the base names it takes, what it
// draws, at what size and after how long.
struct RenderScene {
    enum class Match { exact, prefix, anything };

    // What a row's build gives: the view to draw (none: nothing to write) and
    // its size in points when it differs from the row's.
    struct Drawn {
        std::unique_ptr<QWidget> view;
        QSize size;
    };
    using Build = std::function<Drawn(const QString& base)>;

    QString name;         // the whole base name, its start for a prefix row; titles an anything row
    Match match = Match::exact;
    QSize size;           // points; empty where the scene sizes itself or draws nothing
    double settle = 2;    // seconds the event loop turns before the picture is taken
    Build build;          // empty: the scene's view is not built in yet

    // `view` at its own size in the middle of a frame that fills the scene.
    static std::unique_ptr<QWidget> centred(QWidget* view);

    bool matches(const QString& base) const;
    // The scene's word in the log: the name, a prefix without its closing "-" or ":".
    QString title() const;
};
