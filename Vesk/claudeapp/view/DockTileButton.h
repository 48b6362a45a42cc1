#pragma once
#include <QAbstractButton>
#include <QColor>

class AgentDot;
class IconTile;
class QLabel;

// The look the dock's agent and team chat tiles share: an icon tile over a
// one-line caption on a rounded fill, 84 × 72, the status mark at the corner.
class DockTileButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 84;
    static constexpr int height = 72;

    DockTileButton(const QString& symbol, const QColor& tint, QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    void setTint(const QColor& tint);
    void setSymbol(const QString& symbol);
    QString symbol() const;
    void setMark(bool working, int unread);
    QString caption() const;
    const AgentDot* dot() const { return m_dot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconTile* m_icon;
    QLabel* m_caption;
    AgentDot* m_dot;
};
