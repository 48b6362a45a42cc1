#pragma once
#include "ui/Symbol.h"

#include <QWidget>

// The read mark of the user's message: two check marks once the reply is in,
// a small clock while it is being worked on. Drawn in the widget's text colour.
class DoubleCheck : public QWidget {
    Q_OBJECT
public:
    explicit DoubleCheck(bool done, QWidget* parent = nullptr);
    bool done() const { return m_done; }
    void setDone(bool done);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_done;
    QColor m_color;
    Symbol m_check{QStringLiteral("checkmark")};
    Symbol m_clock{QStringLiteral("clock")};
};
