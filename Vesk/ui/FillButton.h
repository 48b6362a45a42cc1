#pragma once
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QToolButton>

// Raised after every toggle so the button shows the window's new state.
class FillState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int tick() const { return m_tick; }
    void raise();

Q_SIGNALS:
    void tickChanged(int tick);

private:
    int m_tick = 0;
};

// The toolbar button that fills the screen with the active window and puts it
// back: "Fill the screen", Meta+Ctrl+F (the Super key with Ctrl).
class FillButton : public QToolButton {
    Q_OBJECT
public:
    static QString label();                   // "Fill the screen"
    static QString symbolFor(bool filled);    // the icon while filled, and otherwise
    static QKeySequence shortcutKeys();
    static QString tooltipText();             // names the app and the keys

    explicit FillButton(QWidget* parent = nullptr);
    FillState& state() { return m_state; }
    // The window the button acts on: the active one, else its own.
    QWidget* keyWindow() const;
    QString currentSymbol() const { return m_symbol; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    FillState m_state;
    QString m_symbol;
};
