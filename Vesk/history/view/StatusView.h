#pragma once
#include "history/StatusModel.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class StatusRowView;
class ClampedText;

// One live status panel's content: a pale yellow note 300 points wide with the
// session menu, the request, the header, the rows of the task list or of this
// turn's steps with their marks and running times, and a footnote. Built once;
// every change of the model updates the existing child widgets, so an open
// session menu stays open and running times advance each tick.
class StatusView : public QWidget {
    Q_OBJECT
public:
    explicit StatusView(StatusModel* model, QWidget* parent = nullptr);

    static QColor paper();
    static QColor ink(qreal opacity = 1.0);
    static constexpr int kWidth = 300;
    static constexpr int kPadding = 14;
    static constexpr int kSpacing = 8;

    StatusModel* model() const { return m_model; }
    // Width 300 and the height the content needs at that width.
    QSize sizeHint() const override;

    // For tests: the menu, its label, and the texts as shown.
    QMenu* sessionMenu() const { return m_menu; }
    QString menuText() const;
    QString askText() const;
    QString headerText() const;
    QString earlierText() const;  // empty when hidden
    QString emptyText() const;    // empty when hidden
    QString footnoteText() const;
    int rowCount() const;
    const StatusRowView* rowView(int i) const;

private:
    void updateSessions();
    void updateSession();
    void updateAsk();
    void updateKind();
    void updateEarlier();
    void updateRows();
    void updateTimes();

    QPointer<StatusModel> m_model;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    ClampedText* m_ask = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_earlier = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<StatusRowView*> m_rows;
    QLabel* m_footnote = nullptr;
};
