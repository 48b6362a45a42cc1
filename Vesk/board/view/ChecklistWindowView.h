#pragma once
#include "board/ChecklistBoardContent.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BulkBar;
class ChecklistBoard;
class ChecklistDetail;
class ChecklistModel;
class ChecklistTable;
class ChecklistView;
class FillButton;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class Segments;
class WorkflowMock;
class WorkflowView;

// A board window's content: the mode picker, the idea field, the "Repo"
// filter on workspace boards, the count caption, the bulk bar over two or
// more selected rows, and the table or the board beside the detail pane, or
// the practice workflow. Its mode and practice run are its own.
class ChecklistWindowView : public QWidget {
    Q_OBJECT
public:
    explicit ChecklistWindowView(ChecklistModel& board, QWidget* parent = nullptr);

    ChecklistModel& board() const { return *m_board; }
    ChecklistView& view() const { return *m_view; }
    WorkflowMock& flow() const { return *m_flow; }

    QAbstractButton* segment(const QString& mode) const;
    QLineEdit* ideaField() const { return m_idea; }
    QPushButton* addButton() const { return m_add; }
    QComboBox* repoPicker() const { return m_repo; }
    QLabel* caption() const { return m_caption; }
    BulkBar* bulkBar() const { return m_bulk; }
    ChecklistTable* table() const { return m_table; }
    ChecklistBoard* boardView() const { return m_boardView; }
    ChecklistDetail* detail() const { return m_detail; }
    WorkflowView* workflow() const { return m_workflow; }
    QSplitter* splitter() const { return m_split; }
    FillButton* fillButton() const { return m_fill; }
    // The widget showing in the content area now.
    QWidget* content() const;

private:
    void sync();
    void syncMode();
    void syncRepos();

    QPointer<ChecklistModel> m_board;
    ChecklistView* m_view;
    WorkflowMock* m_flow;
    Segments* m_picker;
    QLineEdit* m_idea;
    QPushButton* m_add;
    FillButton* m_fill;
    QWidget* m_repoBox;
    QComboBox* m_repo;
    QList<ChecklistBoardContent::RepoEntry> m_repoEntries;
    QLabel* m_caption;
    BulkBar* m_bulk;
    QStackedWidget* m_modes;
    QSplitter* m_split;
    QStackedWidget* m_left;
    ChecklistTable* m_table;
    ChecklistBoard* m_boardView;
    ChecklistDetail* m_detail;
    WorkflowView* m_workflow;
};
