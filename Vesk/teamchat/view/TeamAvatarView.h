#pragma once
#include "app/Palette.h"
#include "teamchat/TeamAvatar.h"

#include <QList>
#include <QWidget>
#include <optional>

// The round picture of a contact or a chat: the assistant in its look, a symbol
// or an initial on a colour, an emoji, or up to four members' avatars on a
// faint circle. Always `size` points square.
class TeamAvatarView : public QWidget {
    Q_OBJECT
public:
    // Where a group draws member i: its diameter and the move of its centre
    // from the group's centre, as fractions of the group's size.
    struct Place {
        qreal scale;
        qreal dx;
        qreal dy;
        bool operator==(const Place&) const = default;
    };
    // The places a group of `members` uses, at most four.
    static QList<Place> places(qsizetype members);
    // A group circle without its own colour: white at 13 % when dark, black at 5 % when light.
    static QColor groupCircle(Palette::Tone tone);
    static QColor groupFill(const std::optional<QColor>& color, bool onAccent, Palette::Tone tone);
    // An emoji avatar without a colour sits on this light blue.
    static QColor emojiBlue();
    // Draws an avatar into the square of `rect` in the given appearance.
    static void paint(QPainter* painter, const QRectF& rect, const TeamAvatar& avatar, bool onAccent, Palette::Tone tone);

    TeamAvatarView(const TeamAvatar& avatar, qreal size, bool onAccent = false, QWidget* parent = nullptr);

    const TeamAvatar& avatar() const { return m_avatar; }
    void setAvatar(const TeamAvatar& avatar);
    qreal diameter() const { return m_size; }
    void setDiameter(qreal size);
    bool onAccent() const { return m_onAccent; }
    void setOnAccent(bool onAccent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TeamAvatar m_avatar;
    qreal m_size;
    bool m_onAccent;
};
