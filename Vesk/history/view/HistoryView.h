#pragma once
#include <QString>
#include <QWidget>

class HistoryModel;
class QScrollArea;
class QSplitter;
class SessionsColumn;
class TurnDetail;
class TurnsColumn;

// The "Claude History" window's content: the sessions column, the turns column
// and the turn detail side by side, the first hidden while the model's columns
// say so.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sessionsMin = 260, sessionsIdeal = 290, sessionsMax = 380;
    static constexpr int middleMin = 300, middleIdeal = 360, middleMax = 480;
    static constexpr int minWidth = 900, minHeight = 500;

    // The short form of a token count.
    static QString k(qint64 n);

    explicit HistoryView(HistoryModel& model, QWidget* parent = nullptr);

    HistoryModel& model() const { return m_model; }
    SessionsColumn* sessions() const { return m_sessions; }
    TurnsColumn* middle() const { return m_middle; }
    TurnDetail* turnDetail() const { return m_detail; }
    QSplitter* splitter() const { return m_splitter; }
    // True while the find field of the turns column has the focus.
    bool finding() const;

private:
    void followColumns();
    HistoryModel& m_model;
    QSplitter* m_splitter;
    SessionsColumn* m_sessions;
    TurnsColumn* m_middle;
    QScrollArea* m_detailScroll;
    TurnDetail* m_detail;
    bool m_sized = false;
};
