#pragma once
#include <QAbstractButton>
#include <QColor>
#include <functional>

class IconTile;

// A 176 × 48 tile of the dock: an icon tile, a title and a secondary line.
class WideTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 176;
    static constexpr int height = 48;

    WideTile(const QString& icon, const QColor& tint, const QString& title, const QString& help,
             std::function<void()> action, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // The secondary line as drawn, in its font: a size smaller when the caption's
    // would not hold it whole (down to a floor), cut with "…" only past that.
    QFont subtitleFont() const;
    QString shownSubtitle() const;
    // The width the title and the secondary line have beside the icon.
    static constexpr int textRoom = width - 12 - 30 - 10 - 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconTile* m_icon;
    QString m_title;
    QString m_subtitle;
};
