#pragma once
#include <QWidget>

class HistoryModel;
class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;

// Find in the selected session: the field bound to the model's find text, the
// match count, previous and next (Shift+Ctrl+G, Ctrl+G) and clear; Ctrl+F
// puts the focus in the field.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(HistoryModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* count() const { return m_count; }
    QToolButton* previous() const { return m_previous; }
    QToolButton* next() const { return m_next; }
    QToolButton* clear() const { return m_clear; }
    // The keys work only while the bar is on screen.
    void setKeysActive(bool active);
    bool finding() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    HistoryModel& m_model;
    QLineEdit* m_field;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_clear;
    QShortcut* m_focusKey;
    QShortcut* m_nextKey;
    QShortcut* m_previousKey;
    bool m_keysActive = true;
};
