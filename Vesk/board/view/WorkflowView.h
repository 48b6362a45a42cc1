#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class Spinner;
class WorkflowMock;
class WorkflowSection;

// The practice workflow: the five steps with the current one marked, the
// practice line, the sample tickets by repository, and a footer with the
// status and the one button that moves the script on (Return). It keeps no
// state of its own; sections and rows are kept by repository and id, so an
// open question box keeps its text and focus while the model moves on.
class WorkflowView : public QWidget {
    Q_OBJECT
public:
    explicit WorkflowView(WorkflowMock& flow, QWidget* parent = nullptr);

    QStringList chipTexts() const;
    int highlightedChip() const;
    QString milestoneText() const;
    QString footerText() const;
    bool spinning() const;
    QPushButton* actionButton() const { return m_action; }
    QPushButton* startOver() const { return m_startOver; }
    QStringList sections() const;
    WorkflowSection* section(const QString& repo) const { return m_sections.value(repo); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sync();

    QPointer<WorkflowMock> m_flow;
    QList<QLabel*> m_chips;
    QLabel* m_milestone;
    QVBoxLayout* m_list;
    QHash<QString, WorkflowSection*> m_sections;
    QStringList m_order;
    Spinner* m_spinner;
    QLabel* m_footer;
    QPushButton* m_startOver;
    QPushButton* m_action;
};
