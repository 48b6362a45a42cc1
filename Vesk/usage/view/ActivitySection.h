#pragma once
#include <QList>
#include <QWidget>

class ActivityModel;
class ActivityTile;
class Heatmap;
class IconLabel;
class ModelsBlock;
class QLabel;
class Segments;

// The Activity section: its own period picker, where the figures come from,
// and, once a report of the chosen period is at hand, the tiles, the notes
// that square the counts with Claude's stats card, the heatmap, the models
// and the footer; a progress line until then.
class ActivitySection : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySection(ActivityModel& model, QWidget* parent = nullptr);
    // Draws the model as it is now.
    void refresh();

    Segments* picker() const { return m_picker; }
    QWidget* progress() const { return m_progress; }
    QWidget* content() const { return m_content; }
    QList<ActivityTile*> tiles() const { return m_tiles; }
    QWidget* checksNote() const { return m_checksRow; }
    QLabel* checksText() const { return m_checks; }
    QLabel* tokenText() const { return m_tokens; }
    Heatmap* heatmap() const { return m_heatmap; }
    ModelsBlock* models() const { return m_models; }
    QLabel* savedLine() const { return m_saved; }
    IconLabel* verdict() const { return m_verdict; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* noteRow(QLabel*& text);

    ActivityModel& m_model;
    Segments* m_picker;
    QWidget* m_progress;
    QWidget* m_content;
    QList<ActivityTile*> m_tiles;
    QWidget* m_checksRow;
    QLabel* m_checks;
    Heatmap* m_heatmap;
    QLabel* m_tokens;
    ModelsBlock* m_models;
    QLabel* m_saved;
    IconLabel* m_verdict;
};
