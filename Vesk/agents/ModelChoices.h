#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The words shown for a model id and the rows of a model picker. Labels and
// rows are worked out afresh at every call, so a changed model for agents or
// models.json shows at the next redraw.
class ModelChoices {
public:
    using Row = std::pair<QString, QString>;  // model id (empty: the default), shown text

    // The model families the engine knows, and the id each stands for when
    // models.json does not say.
    static const QStringList& families();
    static QString knownAs(const QString& family);
    // ("", "Claude Code's default"), then each family with the readable name of
    // its model id (models.json, else the built-in id, else the family), read afresh.
    static QList<Row> listed();
    // Short model ids and their display names.
    static const QList<Row>& aliases();
    // Two lines of help shown under model pickers.
    static QString advice();
    // What to show for a model id; an absent or empty id is the default model,
    // the one set for agents, else "Claude Code's default".
    static QString label(const std::optional<QString>& model);
    // The picker's rows: the default first, naming the model it stands for,
    // then every other model `listed` names, that one not again.
    static QList<Row> options();
    // A model id as people read it: "claude-opus-4-5" is "Opus 4.5".
    static QString pretty(const QString& id);

    // The view that builds a picker names its default; the rows do not use it.
    explicit ModelChoices(QString defaultLabel = {}) : defaultLabel(std::move(defaultLabel)) {}
    QString defaultLabel;
};
