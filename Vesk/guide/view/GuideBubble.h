#pragma once
#include "guide/GuideState.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The guide's bubble over the shared state: a pill when minimised, else the
// panel with the goal, what the guide is doing, the steps to cross off and the
// session's buttons. It rebuilds itself whenever the state changes; the window
// around it is measured and placed by GuidePanels.
class GuideBubble : public QWidget {
    Q_OBJECT
public:
    explicit GuideBubble(GuideState* state, QWidget* parent = nullptr);

    // "Guide · 2 left" and the like.
    static QString pillText(const GuideState& state);
    // Send is on unless the text is empty once spaces and tabs are trimmed from its ends.
    static bool canSend(const QString& more);
    static QString noRing();
    static QString note(bool last);

    // Rebuilds now (the state changes rebuild it on the next turn).
    void rebuild();
    // The more field, while it shows.
    QWidget* moreField() const { return m_moreField; }

    static constexpr int panelWidth = 340;

Q_SIGNALS:
    // The content may have changed size.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* pill();
    QWidget* panel();
    QWidget* header();
    QWidget* stepRows();
    void addPhase(QVBoxLayout* column);
    void addMore(QVBoxLayout* column);

    QPointer<GuideState> m_state;
    QWidget* m_content = nullptr;
    QWidget* m_moreField = nullptr;
    QVBoxLayout* m_layout;
    bool m_queued = false;
};
