#pragma once
#include "missions/AgentEditTarget.h"
#include "missions/MissionDraft.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

// One line of the agent editor's source list.
struct SourceRow {
    enum class Kind { web, reddit, hn, track, mine };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::web;
    QString value;

    bool operator==(const SourceRow&) const = default;

    // Every kind, in the order of every kind menu.
    static const QList<Kind>& kinds();
    static QString raw(Kind kind);
    static std::optional<Kind> kindOf(const QString& raw);  // nothing outside the table
    static QString label(Kind kind);
    static QString symbol(Kind kind);
    static QString placeholder(Kind kind);  // empty for `mine`, which has no text field

    // The satellite's sources as rows: web, reddit (without "r/"), hn, track, mine.
    static QList<SourceRow> rows(const MissionDraft::Satellite& sat);
};

// What one open agent editor edits: the agent and its source rows.
class AgentEditorModel : public QObject {
    Q_OBJECT
public:
    explicit AgentEditorModel(const AgentEditTarget& target, QObject* parent = nullptr);

    const MissionDraft::Satellite& sat() const { return m_sat; }
    void setSat(const MissionDraft::Satellite& sat);
    const QList<SourceRow>& rows() const { return m_rows; }
    void setRows(const QList<SourceRow>& rows);

    void addRow(SourceRow::Kind kind);
    void setKind(const QUuid& row, SourceRow::Kind kind);
    void setValue(const QUuid& row, const QString& value);
    void removeRow(const QUuid& row);
    // The kinds "Add source" offers: all but hn and mine once a row has them.
    QList<SourceRow::Kind> addable() const;

    // The satellite the sheet hands back: `sat` with its sources rebuilt from the rows.
    MissionDraft::Satellite result() const;

Q_SIGNALS:
    void changed();

private:
    MissionDraft::Satellite m_sat;
    QList<SourceRow> m_rows;
};
