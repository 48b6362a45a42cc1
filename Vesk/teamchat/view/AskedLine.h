#pragma once
#include "agents/Run.h"
#include "teamchat/TeamFlag.h"

#include <QList>
#include <QWidget>

class LinkButton;
class QVBoxLayout;

// Inside a finished reply: the questions its agent put to other agents,
// folded into "Asked Ann, Bo" and opened to show each with its answer.
class AskedLine : public QWidget {
    Q_OBJECT
public:
    // "Asked " and every name in order, a name asked twice listed twice.
    static QString title(const QList<Run::Asked>& asked);

    explicit AskedLine(const QList<Run::Asked>& asked, QWidget* parent = nullptr);
    TeamFlag& open() { return m_open; }
    LinkButton* button() const { return m_button; }
    // The shown exchanges: one block each while open.
    QList<QWidget*> blocks() const { return m_blocks; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow(bool open);

    QList<Run::Asked> m_asked;
    TeamFlag m_open;
    LinkButton* m_button = nullptr;
    QList<QWidget*> m_blocks;
};
