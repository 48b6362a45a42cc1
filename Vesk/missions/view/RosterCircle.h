#pragma once
#include <QAbstractButton>
#include <QColor>

class LeadStar;
class QLabel;

// One circle of a roster: a 44-point disc (a colour's gradient holding a symbol
// or an initial, or a person's flat tint with an initial), the name under it
// and, when notes are on, the note. The whole rectangle takes the click.
class RosterCircle : public QAbstractButton {
    Q_OBJECT
public:
    struct Face {
        QString name;
        QString note;
        QColor color;
        QString symbol;       // empty: the name's initial
        bool person = false;  // a person's avatar rather than a member's disc
        bool lead = false;    // the star badge
        bool operator==(const Face&) const = default;
    };
    static constexpr int disc = 44;

    // `noteLines`: how many lines the note may take.
    RosterCircle(const Face& face, int width, bool notes, int noteLines, QWidget* parent = nullptr);

    const Face& face() const { return m_face; }
    void setFace(const Face& face);
    LeadStar* star() const { return m_star; }
    QLabel* noteLabel() const { return m_note; }
    QSize sizeHint() const override;
    QRect discRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face m_face;
    bool m_notes;
    QLabel* m_name;
    QLabel* m_note;
    LeadStar* m_star;
};
