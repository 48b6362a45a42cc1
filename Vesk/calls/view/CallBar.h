#pragma once
#include "calls/ScreenShare.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

class AgentCall;
class QLabel;
class QMenu;
class QToolButton;
class SpeakerRing;
class Voice;

// The panel of a running call: a grid of tiles on black (each participant, the
// user, the shared screen) above a dark control panel with the elapsed time,
// the phase, the words being said, the speech and model line and the buttons.
// It keeps no state of its own: everything follows the call at each change.
class CallBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 760;

    CallBar(AgentCall& call, Voice& voice, QWidget* parent = nullptr);

    // The bar's height when it is `width` wide.
    int heightFor(int width) const;
    // The participants: the group's members, else the one on the line.
    static QList<TeamContact> participants(const AgentCall& call);
    // The share menu for these windows, its items' actions calling the call.
    static QMenu* shareMenu(AgentCall& call, const QList<ScreenShare::WindowInfo>& windows, QWidget* parent);
    // The speaking level of the rings: the playing Kokoro chunk's loudness.
    static float speechLevel();

    // Parts, for tests and the renderer.
    QList<SpeakerRing*> rings() const { return m_rings; }
    QList<QLabel*> tags() const { return m_tags; }
    QList<QRect> tileRects() const;
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* phaseLabel() const { return m_phase; }
    QLabel* speakerLabel() const { return m_speaker; }
    QLabel* lineLabel() const { return m_line; }
    QLabel* stackLabel() const { return m_stack; }
    // What went wrong with a switch (the camera that did not start), while it holds.
    QLabel* problemLabel() const { return m_problem; }
    QWidget* controlPanel() const { return m_panel; }
    QToolButton* micButton() const { return m_mic; }
    QToolButton* cameraButton() const { return m_cameraButton; }
    QToolButton* screenButton() const { return m_screenButton; }
    QToolButton* hangUpButton() const { return m_hangUp; }
    QWidget* grid() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Grid;
    class Frames;
    friend class Grid;
    friend class Frames;

    void sync();
    void rebuild();
    void place();
    void styleButton(QToolButton* button, const QString& symbol, bool on, const QString& tip);
    QRect cardRect() const;

    AgentCall& m_call;
    Voice& m_voice;
    QWidget* m_card;
    Grid* m_grid;
    Frames* m_frames;
    QWidget* m_panel;
    QLabel* m_elapsed;
    QLabel* m_dot;
    QLabel* m_phase;
    QLabel* m_dot2;
    QLabel* m_speaker;
    QLabel* m_line;
    QLabel* m_stack;
    QLabel* m_problem;
    QToolButton* m_mic;
    QToolButton* m_cameraButton;
    QToolButton* m_screenButton;
    QToolButton* m_hangUp;
    QTimer m_clock;
    QString m_shape;  // what the tiles were built for
    QList<SpeakerRing*> m_rings;
    QList<QLabel*> m_tags;
    QList<QWidget*> m_contents;
    QLabel* m_mutedBadge = nullptr;
};
