#pragma once
#include <QAbstractButton>
#include <QWidget>
#include <optional>

class Highlighter;
class Permissions;

// The dock's screenshot tile: a click starts a capture of a marked area (or asks
// for screen capture first), and under it, while a permission is missing, a
// hint that names it and leads to the desktop's settings.
class ScreenshotButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 176;

    ScreenshotButton(Highlighter& highlighter, Permissions& permissions, QWidget* parent = nullptr);

    std::optional<QString> hint() const;
    QAbstractButton* tile() const { return m_tile; }
    QAbstractButton* hintButton() const { return m_hint; }
    QString modeText() const;

private:
    void refresh();
    Highlighter& m_highlighter;
    Permissions& m_permissions;
    QAbstractButton* m_tile;
    QAbstractButton* m_hint;
};
