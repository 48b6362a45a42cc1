#pragma once
#include "claudeapp/DockFaces.h"

#include <QWidget>

class Breathing;
class QLabel;
class QMenu;
class Voice;
class VoiceAgent;

// Push to talk from the dock: hold the tile to speak to the assistant, let go
// to send. Its circle pulses while the voice agent listens, thinks or speaks,
// and its context menu holds the voice settings.
class VoiceTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 176;
    static constexpr int height = 56;

    VoiceTile(VoiceAgent& agent, Voice& voice, QWidget* parent = nullptr);

    QString title() const;
    QString detail() const;
    // Room for the two texts beside the circle.
    static constexpr int textRoom = width - 10 - 34 - 8 - 12;
    // `text` in at most two lines of `room` at `font`, the second cut with an ellipsis.
    static QString twoLines(const QString& text, const QFont& font, int room);
    // The context menu as it would open now; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;
    const Breathing* breathing() const { return m_breathing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DockFaces::VoiceInputs inputs() const;
    QString shownDetail() const;
    void refresh();
    void press();

    VoiceAgent& m_agent;
    Voice& m_voice;
    Breathing* m_breathing;
    QWidget* m_circle;
    QLabel* m_title;
    QLabel* m_detail;
    bool m_holding = false;
};
