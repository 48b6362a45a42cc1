/*
 * Holds the typed client ID and secret and passes them to the engine's command-line program, which
 * stores, reports or removes the pair. refresh, save and remove all go through run, which starts
 * the process and later gives its output to a callback. save and remove end with a refresh, so the
 * saved flag comes from the engine's status answer and not from the write itself.
 */
#include "settings/USPSKeysModel.h"

#include "agents/Vesk.h"
#include "base/Proc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>

USPSKeysModel::USPSKeysModel(QObject* parent) : QObject(parent) {}

void USPSKeysModel::setClientID(const QString& text)
{
    if (m_clientID == text) return;
    m_clientID = text;
    Q_EMIT changed();
}

void USPSKeysModel::setSecret(const QString& text)
{
    if (m_secret == text) return;
    m_secret = text;
    Q_EMIT changed();
}

void USPSKeysModel::setNote(const QString& note)
{
    if (m_note == note) return;
    m_note = note;
    Q_EMIT changed();
}

void USPSKeysModel::setSaved(bool saved)
{
    if (m_saved == saved) return;
    m_saved = saved;
    Q_EMIT changed();
}

QString USPSKeysModel::trimmed(const QString& text)
{
    // Cuts spaces and tabs at both ends but no line breaks. A text of blanks only leaves start
    // equal to end and gives an empty string, which canSave relies on.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

bool USPSKeysModel::canSave() const
{
    return !trimmed(m_clientID).isEmpty() && !trimmed(m_secret).isEmpty();
}

bool USPSKeysModel::savedIn(const QString& answer)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonValue saved = doc.object().value(QLatin1String("saved"));
    // Only a JSON true counts; the text "true" or the number 1 reads as not saved.
    return saved.isBool() && saved.toBool();
}

void USPSKeysModel::run(const QStringList& args, const std::optional<QByteArray>& input,
                        std::function<void(const QString&)> done)
{
    // Without an engine root there is no program to ask: never a guess at one.
    const std::optional<QString> root = Vesk::root();
    if (!root) return;
    ProcOptions options;
    options.input = input.value_or(QByteArray());
    options.mergeErr = true;
    options.rawOut = true;
    options.timeoutMs = engineLimitMs;
    // The model may be destroyed while the process runs. The callbacks passed as done capture a
    // plain this, so the pointer is checked before they are called.
    QPointer<USPSKeysModel> self(this);
    Proc::start(*root + QStringLiteral("/bin/vesk"), args, options, [self, done](const ProcResult& r) {
        // After a failed start or a timeout done is not called, so the fields, note and flag stay
        // as they were.
        if (!self || !r.started || r.timedOut || r.over) return;
        // Output that is not valid UTF-8 is passed on as an empty text, which both savedIn and
        // save take as not saved.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(r.outBytes);
        done(utf8.hasError() ? QString() : text);
    });
}

void USPSKeysModel::refresh()
{
    run({QStringLiteral("usps-keys"), QStringLiteral("status")}, std::nullopt,
        [this](const QString& answer) { setSaved(savedIn(answer)); });
}

void USPSKeysModel::save()
{
    // The pair is sent as input rather than as arguments, which process listings would show.
    const QJsonObject pair{{QStringLiteral("client_id"), trimmed(m_clientID)},
                           {QStringLiteral("client_secret"), trimmed(m_secret)}};
    run({QStringLiteral("usps-keys"), QStringLiteral("set")}, QJsonDocument(pair).toJson(QJsonDocument::Compact),
        [this](const QString& answer) {
            // The members are written directly, not through the setters, so one changed covers all
            // three. The fields are emptied after a failed save too.
            m_clientID.clear();
            m_secret.clear();
            // Only the engine's own words count: one space after the colon.
            m_note = answer.contains(QLatin1String("\"saved\": true")) ? QStringLiteral("Saved in your keyring.")
                                                                       : QStringLiteral("Couldn't save them.");
            Q_EMIT changed();
            refresh();
        });
}

void USPSKeysModel::remove()
{
    run({QStringLiteral("usps-keys"), QStringLiteral("remove")}, std::nullopt, [this](const QString&) {
        setNote(QStringLiteral("Removed from your keyring."));
        // The note shows at once; the saved flag follows when the status process answers.
        refresh();
    });
}
