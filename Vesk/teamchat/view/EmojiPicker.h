#pragma once
#include "teamchat/thread/EmojiPickerModel.h"

#include <QSet>
#include <QWidget>
#include <functional>

class Defaults;
class QAbstractButton;
class QLabel;
class QScrollArea;

// The emoji picker: a row of tabs (Recent and nine groups), a scrolling grid
// of nine columns and the tab's name under it. A pick goes to the host's
// `insert` and to the front of the shared recent list; the picker never
// closes itself.
class EmojiPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 340;
    static constexpr int gridHeight = 260;
    static constexpr int columns = 9;
    static constexpr int cell = 34;
    static constexpr int gap = 2;

    EmojiPicker(Defaults& defaults, std::function<void(const QString&)> insert, QWidget* parent = nullptr);

    EmojiPickerModel& model() { return m_model; }
    QStringList items() const { return m_model.items(); }
    void pick(const QString& emoji);
    // The tab button of index -1 (Recent) to 8.
    QAbstractButton* tab(int index) const;
    QLabel* caption() const { return m_caption; }
    QScrollArea* scroller() const { return m_scroll; }
    QWidget* grid() const { return m_grid; }
    // Where cell `index` lies in the grid.
    static QRect cellRect(int index);
    // The cells drawn so far in the current tab: only those scrolled into view are made.
    const QSet<int>& drawnCells() const;

private:
    void follow();

    EmojiPickerModel m_model;
    std::function<void(const QString&)> m_insert;
    QList<QAbstractButton*> m_tabs;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QLabel* m_caption;
};
