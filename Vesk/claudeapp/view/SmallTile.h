#pragma once
#include <QAbstractButton>
#include <QColor>
#include <optional>

// The look of the dock's small tiles, 53 × 44: a symbol (on a tinted icon tile,
// or plain) above a short label of at most two lines, which shrinks to 0.7 of
// its size before it ends in an ellipsis.
class SmallTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 53;
    static constexpr int height = 44;

    explicit SmallTile(QWidget* parent = nullptr);

    // A tint draws the symbol on an icon tile; none draws it plain.
    void setFace(const QString& symbol, std::optional<QColor> tint, const QString& label);
    QString symbol() const { return m_symbol; }
    bool onTile() const { return m_tint.has_value(); }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<QColor> m_tint;
    QString m_label;
};
