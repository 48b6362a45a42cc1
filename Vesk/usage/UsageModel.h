// usage/: the usage window: usage, limits and activity read through the engine,
// and the window's display-free cores (limits, charts, token detail, heatmap).
// Reports decode through base/JsonFast without a tree: a year of usage in about
// 9 ms, where QJsonDocument alone took 25 to 40 ms.

#pragma once
#include "usage/UsageReport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class Defaults;

// The Usage window's model: the usage report on show, whether a load or a
// plan-limit check is under way, the error text, and the chosen period. It
// shows the engine's cached report of the period at once and then asks the
// engine; while the window is visible it checks the limits every 60 s.
// Main thread only.
class UsageModel : public QObject {
    Q_OBJECT
public:
    // `defaults` null: the program's own settings. `dataFolder` empty: the data folder.
    explicit UsageModel(Defaults* defaults = nullptr, const QString& dataFolder = {}, QObject* parent = nullptr);
    // The one model of the Usage window, made on first use.
    static UsageModel& shared();

    const std::optional<UsageReport>& report() const { return m_report; }
    bool loading() const { return m_loading; }
    bool checking() const { return m_checking; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& period() const { return m_period; }
    // Stores the period under "usagePeriod" and loads, on every assignment.
    void setPeriod(const QString& period);

    // Tells the ticker whether the window is on screen.
    void setVisible(std::function<bool()> visible);

    // Shows the cached report of the period when the one on show is of another
    // period (or none is), then starts one "usage" run.
    void load();
    // "limits" beside a load, and one more load when it has ended.
    void checkLimits();
    // What a check shows before it asks the engine: that it is under way, and the
    // cached report as load() would. checkLimits() then asks.
    void beginCheck();
    // The 60 s refresh, started once.
    void startTicking();
    // What each tick of the refresh does: a check, when the window is visible
    // and nothing is under way.
    void onTick();
    const QTimer* ticker() const { return m_ticker; }

    // The word sent to the engine for a period: "today" or "7".
    static QString engineWord(const QString& period);
    static inline const QString kError = QStringLiteral("Couldn't read usage. See the log.");
    static constexpr int kTickMs = 60 * 1000;

signals:
    void reportChanged();
    void loadingChanged();
    void checkingChanged();
    void errorChanged();
    void periodChanged();

private:
    Defaults& defaults() const;
    void setReport(const UsageReport& report);
    void setLoading(bool loading);
    void setChecking(bool checking);
    void setError(const std::optional<QString>& error);
    void showCached(const QString& word);
    void answered(int serial, const std::optional<QByteArray>& bytes);

    Defaults* m_defaults;
    QString m_dataFolder;
    std::optional<UsageReport> m_report;
    bool m_loading = false;
    // A check's second load can start before its first answers: loading lasts
    // until the last one ends, and an older answer never replaces a newer one.
    int m_pending = 0;
    int m_serial = 0;
    int m_shown = 0;
    bool m_checking = false;
    std::optional<QString> m_error;
    QString m_period;
    QPointer<QTimer> m_ticker;
    std::function<bool()> m_visible = [] { return false; };
};
