/*
 * Keeps the report on show current from two sources: a saved file read at once, then an engine run
 * whose reply replaces it later. Both pass through UsageReport::decode and setReport, and the
 * private setters emit only when a value really changes. load() numbers its runs and answered()
 * uses the numbers to settle replies that arrive out of order.
 */
#include "usage/UsageModel.h"

#include "base/Owner.h"
#include "agents/EngineStatus.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "usage/StatsEngine.h"
#include "usage/UsageSettings.h"

UsageModel::UsageModel(Defaults* defaults, const QString& dataFolder, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_dataFolder(dataFolder)
{
    // Whatever text is stored stays the period; only a missing text gives "7".
    m_period = this->defaults().get(UsageSettings::usagePeriod);
}

UsageModel& UsageModel::shared()
{
    return Owner::current().get<UsageModel>([] { return new UsageModel(); });
}

Defaults& UsageModel::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

QString UsageModel::engineWord(const QString& period)
{
    if (period == QLatin1String("today") || period == QLatin1String("7")) return period;
    return QStringLiteral("7");
}

// The text is stored as given while load() reduces it to an engine word: going from "7" to "30"
// emits periodChanged, yet the engine is asked for "7" both times.
void UsageModel::setPeriod(const QString& period)
{
    const bool changed = period != m_period;
    m_period = period;
    defaults().set(UsageSettings::usagePeriod, period);
    if (changed) emit periodChanged();
    load();
}

void UsageModel::setVisible(std::function<bool()> visible)
{
    // An empty function is swapped for one that says no, because onTick() calls m_visible untested
    // and calling an empty std::function throws.
    m_visible = visible ? std::move(visible) : [] { return false; };
}

void UsageModel::load()
{
    const QString word = engineWord(m_period);
    showCached(word);
    ++m_pending;
    const int serial = ++m_serial;
    setLoading(true);
    // The reply may arrive after the model is gone; the QPointer is null by then and the reply is
    // dropped.
    QPointer<UsageModel> self(this);
    StatsEngine::checked({QStringLiteral("usage"), word}, [self, serial](const std::optional<QByteArray>& bytes) {
        if (self) self->answered(serial, bytes);
    });
}

void UsageModel::showCached(const QString& word)
{
    // A report that carries no period never equals the word, so the file is read again in that
    // case.
    if (m_report && m_report->period == word) return;
    const QString folder = m_dataFolder.isEmpty() ? Flavor::data() : m_dataFolder;
    if (const auto bytes = Files::read(folder + QStringLiteral("/usage/last-") + word + QStringLiteral(".json")))
        if (const auto cached = UsageReport::decode(*bytes)) setReport(*cached);
}

void UsageModel::answered(int serial, const std::optional<QByteArray>& bytes)
{
    m_pending = qMax(0, m_pending - 1);
    setLoading(m_pending > 0);
    // With runs 1 and 2 under way and 2 answering first, m_shown becomes 2 and the late 1 is
    // dropped. A failed reply raises m_shown too.
    if (serial < m_shown) return;
    m_shown = serial;
    if (bytes) {
        if (const auto report = UsageReport::decode(*bytes)) {
            setReport(*report);
            setError(std::nullopt);
            return;
        }
    }
    // Without the engine the window says what is missing rather than pointing at the log.
    if (!m_report) setError(EngineStatus::missing().value_or(kError));
}

void UsageModel::beginCheck()
{
    setChecking(true);
    showCached(engineWord(m_period));
}

void UsageModel::checkLimits()
{
    setChecking(true);
    load();
    QPointer<UsageModel> self(this);
    StatsEngine::checked({QStringLiteral("limits")}, [self](const std::optional<QByteArray>&) {
        // The reply's bytes are ignored: the load that follows runs whether or not the limits run
        // succeeded.
        if (!self) return;
        self->setChecking(false);
        self->load();
    });
}

void UsageModel::startTicking()
{
    if (m_ticker) return;
    m_ticker = new QTimer(this);
    m_ticker->setInterval(kTickMs);
    connect(m_ticker, &QTimer::timeout, this, &UsageModel::onTick);
    m_ticker->start();
}

void UsageModel::onTick()
{
    if (!m_visible() || m_loading || m_checking) return;
    checkLimits();
}

void UsageModel::setReport(const UsageReport& report)
{
    if (m_report == report) return;
    m_report = report;
    emit reportChanged();
}

void UsageModel::setLoading(bool loading)
{
    if (loading == m_loading) return;
    m_loading = loading;
    emit loadingChanged();
}

void UsageModel::setChecking(bool checking)
{
    if (checking == m_checking) return;
    m_checking = checking;
    emit checkingChanged();
}

void UsageModel::setError(const std::optional<QString>& error)
{
    if (error == m_error) return;
    m_error = error;
    emit errorChanged();
}
