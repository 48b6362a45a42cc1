#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QString>
#include <functional>

// The capsule button of a pane's main action ("Create"): accent-filled or on a
// faint grey, faded while pressed and more so while disabled.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int pillHeight = 28;
    // 1 normally, 0.75 while pressed, 0.4 when disabled, pressed or not.
    static qreal opacity(bool enabled, bool pressed);
    static QColor fillColor(bool filled, const QPalette& palette);
    static QColor textColor(bool filled, const QPalette& palette);

    PillButton(const QString& label, bool filled, QWidget* parent = nullptr);
    bool filled() const { return m_filled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_filled;
};

// The round back button at the left of a pane header, with the help text "Back".
QAbstractButton* backButton(std::function<void()> action, QWidget* parent);
