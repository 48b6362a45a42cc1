#pragma once
#include "board/MockTicket.h"
#include "ui/KeyedRows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Spinner;
class StruckLabel;
class WorkflowMock;
class WorkflowRow;

// A small turning ring: work in progress.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_angle = 0;
};

// One repository of the practice run: its coloured bar and name over its tickets.
class WorkflowSection : public QWidget {
    Q_OBJECT
public:
    WorkflowSection(WorkflowMock& flow, const QString& repo, QWidget* parent = nullptr);
    void sync();
    QList<WorkflowRow*> rows() const;
    WorkflowRow* row(qint64 id) const { return m_rows.row(id); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<WorkflowMock> m_flow;
    QString m_repo;
    QLabel* m_name;
    QVBoxLayout* m_stack;
    KeyedRows<WorkflowRow, qint64> m_rows{nullptr};
    QList<WorkflowRow*> m_order;
};

// One ticket: its mark, rank, title, about line, reason and answer, its
// estimate, "Ask…" in the Pick step, and the question box while it is open.
class WorkflowRow : public QWidget {
    Q_OBJECT
public:
    WorkflowRow(WorkflowMock& flow, QWidget* parent = nullptr);
    void setTicket(const MockTicket& ticket);

    QToolButton* pickButton() const { return m_pick; }
    QPushButton* askLink() const { return m_askLink; }
    QLineEdit* questionField() const { return m_field; }
    QPushButton* askButton() const { return m_askButton; }
    QWidget* questionBox() const { return m_box; }
    // The texts shown, top to bottom (rank and title first).
    QStringList texts() const;
    QString markKind() const;  // "spinner", "check", "clock", "pick"
    bool titleStruck() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();

    QPointer<WorkflowMock> m_flow;
    qint64 m_id = 0;
    Spinner* m_spinner;
    QLabel* m_symbol;
    QToolButton* m_pick;
    QLabel* m_rank;
    StruckLabel* m_title;
    QLabel* m_about;
    QLabel* m_reason;
    QLabel* m_answer;
    QLabel* m_estimate;
    QPushButton* m_askLink;
    QWidget* m_box;
    QLineEdit* m_field;
    QPushButton* m_askButton;
};
