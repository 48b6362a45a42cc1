#pragma once
#include "ui/Popover.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class HubPaneState;
class QWidget;

// The pop-overs of a chart's boxes, keyed by HubPaneState::inspect: the box whose
// key it holds has its pop-over open under it, so one at a time is open in the
// whole hub, and it stays open while the chart redraws, zooms or moves.
class ChartPopovers : public QObject {
    Q_OBJECT
public:
    using Content = std::function<QWidget*()>;

    // `owner` holds the pop-overs; it must stand outside any zoomed canvas.
    ChartPopovers(HubPaneState& state, QWidget* owner);

    // The boxes as they now are: forgets the old ones, then each box is added.
    void clear();
    void add(const QString& key, QWidget* anchor, Content content);
    // Opens, moves or closes the pop-over to match `inspect`.
    void follow();
    void closeAll();

    // A pop-over's two-way switch: true while `inspect` holds the key; false clears it.
    bool shows(const QString& key) const;
    void setShows(const QString& key, bool on);

    Popover* open() const { return m_pop; }
    QString openKey() const { return m_pop ? m_popKey : QString(); }

    // A widget's bounds on the screen, also inside a scaled canvas.
    static QRect onScreen(QWidget* widget);

private:
    struct Box {
        QPointer<QWidget> anchor;
        Content content;
    };
    void show(const QString& key);
    void place();

    HubPaneState& m_state;
    QWidget* m_owner;
    QHash<QString, Box> m_boxes;
    QPointer<Popover> m_pop;
    QString m_popKey;
};
