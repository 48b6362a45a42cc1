#pragma once
#include <QLabel>

// Word-wrapped text that asks for the width of its longest line, up to its
// maximum width, and for the height of the lines at the width it is given. A
// plain word-wrapped QLabel guesses a width of a quarter of its room for short
// texts, and a layout that centres it measures its height at the full width,
// so the lines past the first are cut off.
class WrapLabel : public QLabel {
public:
    explicit WrapLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // The widest paragraph on one line, with the label's margins, capped by its maximum width.
    int preferredWidth() const;
};
