#pragma once
#include "usage/ActivityReport.h"

#include <QObject>
#include <QString>
#include <optional>

class Defaults;

// The Activity section's model: the chosen period ("all", "30" or "7", kept
// under "activity.period"), the last good report, and the model pinned in the
// chart. Each load asks the engine for the period chosen at that moment; an
// answer that comes after the period changed is dropped, one that does not
// decode leaves the last good report on show. Main thread only.
class ActivityModel : public QObject {
    Q_OBJECT
public:
    // `defaults` null: the program's own settings.
    explicit ActivityModel(Defaults* defaults = nullptr, QObject* parent = nullptr);

    const std::optional<ActivityReport>& report() const { return m_report; }
    const std::optional<QString>& pinned() const { return m_pinned; }
    void setPinned(const std::optional<QString>& pinned);
    const QString& period() const { return m_period; }
    // Stores the period and loads, on every assignment, the same period too.
    void setPeriod(const QString& period);

    // One "stats <period>" run; returns at once.
    void load();

signals:
    void reportChanged();
    void pinnedChanged();
    void periodChanged();

private:
    Defaults& defaults() const;
    void answered(const QString& asked, const QByteArray& bytes);

    Defaults* m_defaults;
    std::optional<ActivityReport> m_report;
    std::optional<QString> m_pinned;
    QString m_period;
};
