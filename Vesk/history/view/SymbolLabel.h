#pragma once
#include <QColor>
#include <QWidget>

class QLabel;

// A symbol followed by a text, in one colour (the secondary text colour unless
// given), for the history's small labels.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    // A fixed colour instead of the palette's secondary text.
    void setColor(const QColor& color);
    // Scales the font from the inherited one (0.85 for captions).
    void setScale(qreal scale, bool semibold = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QString m_symbol;
    QLabel* m_icon;
    QLabel* m_text;
    QColor m_color;
    qreal m_scale = 1.0;
    bool m_semibold = false;
};
