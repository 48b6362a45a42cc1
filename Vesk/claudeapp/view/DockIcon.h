#pragma once
#include "claudeapp/DockFaces.h"
#include "voice/VoiceAgent.h"

#include <QIcon>
#include <QWidget>

class AgentDot;
class QLabel;

// The dock's tab: the program's icon at the dock's icon size, glowing by the
// voice phase, with an unread count badge or the working mark at its corner.
class DockIcon : public QWidget {
    Q_OBJECT
public:
    DockIcon(double size, VoiceAgent::Phase phase, int unread, bool working, QWidget* parent = nullptr);
    void set(double size, VoiceAgent::Phase phase, int unread, bool working);
    // The picture drawn; none draws the grey stand-in.
    void setPicture(const QIcon& icon);

    double iconSide() const { return m_size; }
    bool badgeShown() const;
    QString badgeText() const;
    bool dotShown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    // The badge's font, colours and size.
    void styleBadge(const DockFaces::IconMetrics& metrics);
    double m_size;
    VoiceAgent::Phase m_phase;
    int m_unread;
    bool m_working;
    QIcon m_icon;
    QLabel* m_badge;
    AgentDot* m_dot;
};
