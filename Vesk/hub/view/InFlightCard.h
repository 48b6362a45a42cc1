#pragma once
#include "hub/InFlight.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class ThinkingDots;

// A team batch still running: the lead's line and one line per member, whose
// list of steps the user opens and closes. Lines are kept by name, so an open
// list stays open while the clock ticks.
class InFlightCard : public QWidget {
    Q_OBJECT
public:
    explicit InFlightCard(QWidget* parent = nullptr);

    // Draws the batch afresh from its run folders.
    void show(const InFlight& batch);
    QString leadText() const;
    QString detail(const QString& member) const;
    QString clock(const QString& member) const;
    bool isOpen(const QString& member) const { return m_open.contains(member); }
    void setOpen(const QString& member, bool open);
    QToolButton* disclosure(const QString& member) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QWidget* row = nullptr;
        QToolButton* toggle = nullptr;
        QLabel* dot = nullptr;
        QLabel* name = nullptr;
        QLabel* detail = nullptr;
        QLabel* clock = nullptr;
        ThinkingDots* spinner = nullptr;
        QLabel* mark = nullptr;
        QLabel* steps = nullptr;
        InFlight::Member shown;
        QColor color;
        int tone = -1;  // the palette tone the marks were drawn in; -1 before the first fill
    };
    Line& line(const QString& name);
    void fill(Line& line, const InFlight::Member& member, const QColor& color);

    QVBoxLayout* m_lines;
    QLabel* m_leadText;
    ThinkingDots* m_leadSpinner;
    QHash<QString, Line> m_members;
    QStringList m_order;
    QSet<QString> m_open;
};
