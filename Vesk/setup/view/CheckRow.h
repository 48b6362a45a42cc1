#pragma once
#include <QString>
#include <QWidget>

class LinkButton;
class QLabel;
class QPushButton;
class SetupMark;

// One line of the setup checklist or the welcome window: the status mark, the
// title, what it is for, a hint, a command to copy, and on the trailing side
// a button or a waiting text while it is not done. Updated in place.
class CheckRow : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        bool done = false;
        bool optional = false;  // dashed mark and the word "optional"
        QString title;
        QString why;
        QString hint;      // caption under the explanation while not done
        QString command;   // monospaced with "Copy" while not done
        QString button;    // while not done and nothing is waited for
        QString waiting;   // in place of the button
        bool reopen = false;  // "Turned on? Reopen" under the button
        bool operator==(const Shown&) const = default;
    };

    explicit CheckRow(int lineSpacing, QWidget* parent = nullptr);
    void set(const Shown& shown);
    const Shown& shown() const { return m_shown; }

    // For tests and the render mode: the parts as they show.
    QPushButton* button() const { return m_button; }
    QLabel* whyLabel() const { return m_why; }
    QWidget* commandLine() const { return m_commandLine; }
    QLabel* waitingLabel() const { return m_waiting; }
    LinkButton* reopenLink() const { return m_reopen; }
    SetupMark* mark() const { return m_mark; }

Q_SIGNALS:
    void pressed();
    void copied(const QString& command);
    void reopenPressed();

private:
    Shown m_shown;
    bool m_first = true;
    SetupMark* m_mark = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_optional = nullptr;
    QLabel* m_why = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_commandLine = nullptr;
    QLabel* m_command = nullptr;
    QWidget* m_trailing = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_waiting = nullptr;
    LinkButton* m_reopen = nullptr;
};
