#pragma once
#include "board/ChecklistItem.h"

#include <QColor>
#include <QWidget>

// An item's state label ("Doing", "To do", "Detour", "Done", …) in caption
// size, medium weight, in the label's own colour, worked out from the
// palette at each paint so a switch of appearance follows.
class StateTag : public QWidget {
    Q_OBJECT
public:
    explicit StateTag(QWidget* parent = nullptr);
    void setItem(const ChecklistItem& item);
    QString text() const { return m_text; }
    QColor color() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
