#pragma once
#include "profiles/OrgLayout.h"
#include "profiles/OrgNode.h"

#include <QAbstractButton>
#include <QFont>
#include <QStringList>

class TeamAvatarView;
class TeamChatState;

// One box of the org chart: the avatar, the name on one line and the role on
// at most two, on a faint fill of its tint. A box with a chat to open switches
// the team chat window to that chat's profile; one without ignores the pointer.
class PeopleBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int avatarSize = 22;
    static constexpr int gap = 7;      // between the avatar and the texts
    static constexpr int padding = 8;  // left and right
    static constexpr qreal radius = 8;
    static constexpr qreal fillAlpha = 0.13;
    static constexpr qreal edgeAlpha = 0.7;
    static constexpr qreal edgeWidth = 1.2;

    static QFont nameFont(const QFont& base, bool strong);
    static QFont roleFont(const QFont& base);
    // The role as shown in a text column `width` wide: at most two lines, the
    // second cut with "…" when more would follow.
    static QStringList roleLines(const QString& role, qreal width, const QFont& base);
    // The box's height at `width`: its texts with 1 point between them, at least 42.
    static qreal heightFor(const OrgNode& node, qreal width, bool strong, const QFont& base);

    PeopleBox(TeamChatState& state, QWidget* parent = nullptr);

    void setBox(const OrgNode& node, OrgLayout::Tint tint, bool strong);
    const OrgNode& node() const { return m_node; }
    OrgLayout::Tint tint() const { return m_tint; }
    bool strong() const { return m_strong; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void openChat();

    TeamChatState& m_state;
    OrgNode m_node;
    OrgLayout::Tint m_tint = OrgLayout::Tint::member;
    bool m_strong = false;
    TeamAvatarView* m_avatar;
};
