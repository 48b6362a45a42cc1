#pragma once
#include <QWidget>

class CheckRow;
class QLabel;
class QPushButton;
class ResetHint;
class WelcomeModel;

// The permissions welcome window's content: the header, a row per
// permission, the reset hint, the note, and Done or Later. Refreshes every
// 1.5 s while it shows.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;

    explicit WelcomeView(WelcomeModel& model, QWidget* parent = nullptr);

    void refresh();
    CheckRow* row(const QString& id) const;
    ResetHint* resetHint() const { return m_reset; }
    QLabel* note() const { return m_note; }
    QPushButton* closeButton() const { return m_close; }

Q_SIGNALS:
    // The user left with the button: `done` is whether everything needed was on.
    void finished(bool done);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* header();

    WelcomeModel& m_model;
    QList<CheckRow*> m_rows;
    ResetHint* m_reset = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_close = nullptr;
};
