/*
 * Declares a small fixed-size dot widget whose diameter can change after construction.
 */
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

// The red dot of an unread result.
class UnreadBadge : public QWidget {
    Q_OBJECT
public:
    static QString tooltipText();  // "New result"
    static QColor color();

    explicit UnreadBadge(qreal size, QWidget* parent = nullptr);
    qreal dotSize() const { return m_size; }
    void setDotSize(qreal size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The diameter as painted; it may be fractional, while the widget's side is rounded up.
    qreal m_size;
};
