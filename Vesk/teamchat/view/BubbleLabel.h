#pragma once
#include <QLabel>

// A wrapping label that asks for the width its text needs on one line, up to
// a limit, so a short message makes a narrow bubble and a long one wraps at
// the limit.
class BubbleLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setLimit(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_limit = QWIDGETSIZE_MAX;
};
