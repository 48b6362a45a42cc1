/*
 * Works out the text shown for a model id and the rows of the picker. Both entry points fetch the
 * voice services' list once and pass it down, so one answer rests on a single reading of it. An id
 * that is set is looked up directly; an unset one is first replaced by the model set for agents,
 * which then takes the same lookup.
 */
#include "agents/ModelChoices.h"

#include "agents/AgentStore.h"
#include "base/Text.h"
#include "voice/VoiceAgent.h"

#include <QRegularExpression>

namespace {

// A model that is set: the voice services' name for it, a full name made
// readable, or its alias.
QString labelOfSet(const QString& model, const QList<ModelChoices::Row>& listed)
{
    for (const ModelChoices::Row& row : listed)
        if (row.first == model) return row.second;
    if (model.startsWith(QLatin1String("claude-"))) return ModelChoices::pretty(model);
    for (const ModelChoices::Row& row : ModelChoices::aliases())
        if (row.first == model) return row.second;
    // An id that no step above matches is shown unchanged.
    return model;
}

QString labelOfDefault(const QList<ModelChoices::Row>& listed)
{
    const std::optional<QString> agents = AgentStore::model(QStringLiteral("agents"));
    if (!agents) return QStringLiteral("Claude Code's default");
    return labelOfSet(*agents, listed);
}

}  // namespace

const QList<ModelChoices::Row>& ModelChoices::aliases()
{
    static const QList<Row> rows{{QStringLiteral("opus"), QStringLiteral("Opus")},
                                 {QStringLiteral("sonnet"), QStringLiteral("Sonnet")},
                                 {QStringLiteral("haiku"), QStringLiteral("Haiku 4.5")},
                                 {QStringLiteral("fable"), QStringLiteral("Fable")}};
    return rows;
}

QString ModelChoices::advice()
{
    return QStringLiteral("Use Sonnet or Haiku for searching, reading web pages and feeds, and tracking packages.\n"
                          "Use Opus for a lead that reads every pull and writes the report.");
}

QString ModelChoices::label(const std::optional<QString>& model)
{
    const QList<Row> listed = VoiceAgent::models();
    if (model && !model->isEmpty()) return labelOfSet(*model, listed);
    return labelOfDefault(listed);
}

QList<ModelChoices::Row> ModelChoices::options()
{
    const QList<Row> listed = VoiceAgent::models();
    const QString current = AgentStore::model(QStringLiteral("agents")).value_or(QString());
    const QString fallback = labelOfDefault(listed);
    QList<Row> rows{{QString(), fallback + QStringLiteral(" (Default)")}};
    // The first row already stands for the default. Comparing the text as well as the id also
    // drops a row whose id differs but which would read the same as the default.
    for (const Row& row : listed)
        if (!row.first.isEmpty() && row.first != current && row.second != fallback) rows << row;
    return rows;
}

// Traced for "claude-opus-4-5": the parts are opus, 4 and 5, the first gets a capital, and the
// numbers join to "4.5".
QString ModelChoices::pretty(const QString& id)
{
    const QStringList parts = QString(id).remove(QStringLiteral("claude-")).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // An empty id or the bare prefix leaves no parts, and first() needs at least one.
    if (parts.isEmpty()) return id;
    const QString first = parts.first();
    const QString head = Text::firstCharacter(first);
    // The first character may take more than one QChar, so the rest starts after its full length.
    QString name = head.toUpper() + first.mid(head.size());
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    QStringList numbers;
    // Only numbers of one or two characters are kept; a longer one such as 12345678, or a further
    // word, is left out of the name.
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].size() <= 2 && whole.match(parts[i]).hasMatch()) numbers << parts[i];
    if (!numbers.isEmpty()) name += QLatin1Char(' ') + numbers.join(QLatin1Char('.'));
    return name;
}
