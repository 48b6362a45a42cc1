#pragma once
#include <QLabel>

// Word-wrapped text in the secondary colour, scaled from the inherited font. The
// colour follows the palette, so an appearance switch while it is shown keeps
// the text readable.
class SecondaryLabel : public QLabel {
public:
    explicit SecondaryLabel(const QString& text = {}, QWidget* parent = nullptr, qreal scale = 1.0);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
};
