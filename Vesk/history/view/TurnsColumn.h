#pragma once
#include "base/Later.h"

#include <QWidget>

class FindBar;
class HistoryModel;
class ImagesGrid;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTabBar;
class QToolButton;
class QTreeView;
class SymbolLabel;

// The middle column of the history window: the pinned answers, or the
// selected session (header, token line, Turns and Images tabs), or a request
// to pick a session.
class TurnsColumn : public QWidget {
    Q_OBJECT
public:
    explicit TurnsColumn(HistoryModel& model, QWidget* parent = nullptr);

    // Which page shows: 0 pinned answers, 1 the session, 2 "Pick a session".
    int page() const;
    QTreeView* turnsList() const { return m_turns; }
    QStandardItemModel* turnItems() const { return m_turnItems; }
    QListView* pinsList() const { return m_pins; }
    QStandardItemModel* pinItems() const { return m_pinItems; }
    FindBar* findBar() const { return m_find; }
    ImagesGrid* images() const { return m_images; }
    QTabBar* tabs() const { return m_tabs; }
    QLabel* title() const { return m_title; }
    QToolButton* pinButton() const { return m_pin; }
    QWidget* tokenLine() const { return m_tokens; }
    QString tokenTexts() const;  // the three labels, for tests

    void sync();

private:
    void syncPins();
    void syncSession();
    void syncTurns();
    void showTurnSelection();
    void showPinSelection();
    void scrollToTurn(bool later);

    HistoryModel& m_model;
    QStackedWidget* m_pages;
    QListView* m_pins;
    QStandardItemModel* m_pinItems;
    QLabel* m_title;
    QLabel* m_project;
    QToolButton* m_pin;
    QWidget* m_tokens;
    SymbolLabel* m_requests;
    SymbolLabel* m_out;
    SymbolLabel* m_in;
    QTabBar* m_tabs;
    QStackedWidget* m_tabPages;
    FindBar* m_find;
    QTreeView* m_turns;
    QStandardItemModel* m_turnItems;
    ImagesGrid* m_images;
    Coalesced m_sync{this, [this] { sync(); }};
    bool m_syncing = false;
    int m_lastFindIndex = -1;
};
