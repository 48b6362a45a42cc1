#pragma once
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

// A title with a turning chevron over content that shows only while expanded;
// collapsed at first. The expanded state lives as long as the widget.
class Disclosure : public QWidget {
    Q_OBJECT
public:
    explicit Disclosure(QWidget* header, QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool on);
    QVBoxLayout* content() const { return m_content; }
    QAbstractButton* toggle() const { return m_toggle; }

Q_SIGNALS:
    void expandedChanged(bool on);

private:
    QAbstractButton* m_toggle = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_content = nullptr;
    bool m_expanded = false;
};
