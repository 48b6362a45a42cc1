#pragma once
#include <QAbstractButton>
#include <QColor>

// A round colour button, 28 by 28: a filled circle of 22 with a ring around it
// while it is the chosen colour.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const QString& name, const QColor& color, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    bool chosen() const { return m_chosen; }
    void setChosen(bool chosen);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    bool m_chosen = false;
};
