#pragma once
#include "board/ChecklistDetailContent.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ChecklistModel;
class QGridLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The narrow pane beside a board's table or columns: the picked card's number,
// title, description, facts, earlier wordings and notes, with its actions
// menu; about the board when no single card is picked. It only reads the
// board and updates its labels in place when the board changes.
class ChecklistDetail : public QWidget {
    Q_OBJECT
public:
    explicit ChecklistDetail(ChecklistModel& board, QWidget* parent = nullptr);

    // What shows now.
    const ChecklistDetailContent& content() const { return m_content; }
    // The card's actions menu, filled each time it opens.
    QMenu* actionsMenu() const { return m_menu; }

private:
    void sync();
    QLabel* label(QWidget* parent, qreal scale, bool secondary, bool selectable);
    void fillFacts();
    void fillWords();
    void fillNotes();

    QPointer<ChecklistModel> m_board;
    ChecklistDetailContent m_content;

    QWidget* m_intro;
    QLabel* m_headline;
    QLabel* m_workspaceText;
    QLabel* m_boardText;

    QWidget* m_card;
    QLabel* m_number;
    QLabel* m_title;
    QLabel* m_about;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QGridLayout* m_facts;
    QList<QLabel*> m_factLabels;  // label, value, label, value…
    QWidget* m_wordsBox;
    QVBoxLayout* m_words;
    QList<QLabel*> m_wordLabels;
    QWidget* m_notesBox;
    QVBoxLayout* m_notes;
    QList<QLabel*> m_noteLabels;  // text, byline, text, byline…
};
