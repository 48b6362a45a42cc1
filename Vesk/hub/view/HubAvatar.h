#pragma once
#include "teamchat/TeamAvatar.h"

#include <QImage>
#include <QWidget>

// A contact's or person's avatar on the hub's pages: the assistant's picture,
// a symbol tile, an initial on its colour, an emoji, or the first member of a group.
class HubAvatar : public QWidget {
    Q_OBJECT
public:
    HubAvatar(const TeamAvatar& avatar, int size, QWidget* parent = nullptr);
    void setAvatar(const TeamAvatar& avatar);
    const TeamAvatar& avatar() const { return m_avatar; }

    static void paint(QPainter* painter, const QRectF& box, const TeamAvatar& avatar);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TeamAvatar m_avatar;
    int m_size;
};
