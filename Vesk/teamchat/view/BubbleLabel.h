#pragma once
#include <QFont>
#include <QHash>
#include <QLabel>

// A wrapping label that asks for the width its text needs on one line, up to
// a limit, so a short message makes a narrow bubble and a long one wraps at
// the limit. Layouts ask for its sizes many times a pass; each is measured
// once per text, font and width.
class BubbleLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setLimit(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // Forgets the measures when the text or the font moved since they were taken.
    void check() const;

    int m_limit = QWIDGETSIZE_MAX;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable Qt::TextFormat m_measuredFormat = Qt::AutoText;
    mutable bool m_measuredWrap = false;
    mutable int m_idealWidth = -1;
    mutable QHash<int, int> m_heights;
};
