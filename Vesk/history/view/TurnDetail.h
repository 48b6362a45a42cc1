#pragma once
#include "base/Later.h"

#include <QString>
#include <QWidget>

class HistoryModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The right column of the history window: the picked turn in full (prompt,
// prompts sent while Claude worked, pictures, figures, the answer as
// Markdown) with Pin and Copy, or the picked pinned answer with Paste into
// Claude and Unpin, or a placeholder.
class TurnDetail : public QWidget {
    Q_OBJECT
public:
    explicit TurnDetail(HistoryModel& model, QWidget* parent = nullptr);

    // What shows now, for tests: the texts of the labels, top to bottom.
    QStringList texts() const;
    QPushButton* pinButton() const { return m_pin; }
    QPushButton* button(const QString& text) const;

    void sync();

private:
    void clear();
    void build();
    void refreshPin();
    QWidget* headerLabel(const QString& symbol, const QString& text, const QColor& colour);
    QWidget* box(const QString& text, qreal opacity, const QString& caption = {});
    QPushButton* action(const QString& text, const QString& symbol);

    HistoryModel& m_model;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QPushButton* m_pin = nullptr;
    QString m_shown;  // what the content was built for
    Coalesced m_sync{this, [this] { sync(); }};
};
