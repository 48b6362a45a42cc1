#pragma once
#include "reports/RunSnapshot.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Disclosure;
class FuelBar;
class MarkdownView;
class OneLineLabel;
class Popover;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ReportUI;
class RunLog;
class SpeakButton;
class StepList;

// One report of a mission as a card: collapsed, its title, kind, author, time
// and preview; open, the run's steps and log and, once done, the report with
// its members, replies, forwarding, read-aloud and rating. Whether it is open
// belongs to the caller; the details pop-up belongs to the card.
class ReportView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const QString&)>;
    struct Options {
        QList<Run> members;  // the member runs that fed this report
        QString author;      // empty shows as "Agent"
        std::optional<QColor> authorColor;
        std::function<QColor(const QString& member)> memberColor;  // Palette::member by default
        QString mission;
        Action reply;  // none: no quick replies, Reply or Forward
    };

    ReportView(const Run& run, bool open, Action rate, Options options = {}, QWidget* parent = nullptr);
    ~ReportView() override;

    bool isOpen() const { return m_open; }
    const Options& options() const { return m_options; }
    void setOpen(bool open);
    // Takes the run and its members anew, as the store publishes them.
    void setRun(const Run& run, const QList<Run>& members);
    // Reads the run folder again and redraws what changed.
    void refresh();

    ReportUI& ui() const { return *m_ui; }
    const RunSnapshot& shown() const { return m_run; }
    QString title() const;
    QWidget* expandedPart() const { return m_expanded; }
    StepList* steps() const { return m_steps; }
    RunLog* log() const { return m_log; }
    QWidget* details() const;  // the open details pop-up, if any
    void showFolder() const;

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor authorColor() const;
    QColor memberColor(const RunSnapshot& member) const;
    void buildHeader(QVBoxLayout* column);
    void updateHeader();
    void rebuildStatus();
    QWidget* doneSection();
    QWidget* membersBlock();
    QWidget* replyControls();
    QWidget* actionsRow();
    void followDetails(bool open);
    QWidget* detailsGrid();

    Run m_record;
    RunSnapshot m_run;
    QList<Run> m_memberRecords;
    QList<RunSnapshot> m_members;
    bool m_open = false;
    Action m_rate;
    Options m_options;
    ReportUI* m_ui = nullptr;
    bool m_inTokens = true;

    QWidget* m_header = nullptr;
    QWidget* m_chevron = nullptr;
    OneLineLabel* m_titleOne = nullptr;
    QLabel* m_titleOpen = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_time = nullptr;
    OneLineLabel* m_snippet = nullptr;
    QToolButton* m_toYou = nullptr;
    QWidget* m_expanded = nullptr;
    StepList* m_steps = nullptr;
    RunLog* m_log = nullptr;
    QVBoxLayout* m_statusSlot = nullptr;
    QWidget* m_status = nullptr;
    bool m_statusDue = false;  // closed since the status changed: made when opened
    QPointer<Popover> m_popover;
};
