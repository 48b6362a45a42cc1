#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// A red ring around a guide step's target with the step's number in a round
// badge at its top-left (or top-right) corner. The ring pulses; the badge does not.
class RingView : public QWidget {
    Q_OBJECT
public:
    // `inset`: the margin between the view's edge and the ring.
    RingView(const QRect& frame, double inset, int number, bool right, QWidget* parent = nullptr);
    ~RingView() override;

    static const QColor& ink();

    // A badge's circle on a ring's top-left (or top-right) corner, `scale` times
    // the on-screen size; moved inside `within` when given (the screen), so a ring at
    // the screen's edge still shows its whole number.
    static QRectF badgeFor(const QRectF& ring, bool right, double scale = 1, const QRectF& within = QRectF());
    // The corner each ring's badge takes, rings in one space and in step order: the
    // one asked for, or the other corner where it would meet an earlier badge (small
    // targets side by side), so the numbers never run into each other.
    static QList<bool> badgeSides(const QList<QRectF>& rings, const QList<bool>& asked, double scale = 1);

    // The badges of the other rings in this view's coordinates: this ring's line and
    // glow leave them clear, so a ring drawn later never runs across another's number.
    void setOtherBadges(const QList<QRectF>& badges);
    // The screen in this view's coordinates: the badge stays inside it.
    void setBadgeWithin(const QRectF& area);
    QList<QRectF> otherBadges() const { return m_others; }

    // Rings on one picture, `scale` times the on-screen size: every ring and line
    // first, then every badge with its number, so no line crosses a number.
    static void paintAll(QPainter& p, const QList<QRectF>& rings, const QList<bool>& sides, const QList<int>& numbers,
                         double scale);

    double inset() const { return m_inset; }
    int number() const { return m_number; }
    bool right() const { return m_right; }
    // The ring's rectangle and the badge's, in the view's own coordinates (y downwards).
    QRectF ringRect() const;
    QRectF badgeRect() const;
    // The ring's opacity now: 1 down to 0.35 and back, 0.7 s each way.
    double ringOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_inset;
    int m_number;
    bool m_right;
    double m_opacity = 1;
    QList<QRectF> m_others;
    QRectF m_within;
    QVariantAnimation* m_pulse;
};
