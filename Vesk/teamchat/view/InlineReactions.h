#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

class QHBoxLayout;

// The telegram style: the user's reactions as chips inside the bubble.
class InlineReactions : public QWidget {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString&)>;
    InlineReactions(bool onBlue, Toggle toggle, QWidget* parent = nullptr);

    const QStringList& list() const { return m_list; }
    void setList(const QStringList& list);

private:
    bool m_onBlue;
    Toggle m_toggle;
    QStringList m_list;
    QHBoxLayout* m_row;
};
