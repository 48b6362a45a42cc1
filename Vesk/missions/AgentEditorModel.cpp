/*
 * Holds the working copy of one agent while its editor is open, with its sources spread out as
 * rows. SourceRow::rows() splits the agent's comma lists when the model is built, the row edits
 * then touch m_rows alone, and result() joins the rows back into the fields. In between, the
 * source fields inside m_sat can be out of date, and setSat() does not rebuild the rows from them.
 */
#include "missions/AgentEditorModel.h"

#include "base/Text.h"

namespace {

struct KindInfo {
    SourceRow::Kind kind;
    const char* raw;
    const char* label;
    const char* symbol;
    const char* placeholder;
};

const KindInfo& info(SourceRow::Kind kind)
{
    // Indexed by the enum's value, so the entries must stand in the order of SourceRow::Kind; a
    // kind added there without an entry here would read past the end.
    static const KindInfo table[] = {
        {SourceRow::Kind::web, "web", "Web search or page", "globe", "M5 MacBook Air price, or https://…"},
        {SourceRow::Kind::reddit, "reddit", "Subreddit", "text.bubble", "ClaudeAI"},
        {SourceRow::Kind::hn, "hn", "Hacker News search", "flame", "AI agents"},
        {SourceRow::Kind::track, "track", "USPS tracking number", "shippingbox", "EB123456789CN"},
        {SourceRow::Kind::mine, "mine", "My calendar and inbox", "calendar", ""},
    };
    return table[int(kind)];
}

// A comma list's items: split at ",", each trimmed of spaces and tabs, empty ones dropped.
QStringList commaItems(const QString& list)
{
    QStringList out;
    for (const QString& piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = Text::trimBlanks(piece);
        // SkipEmptyParts drops only pieces with no characters; the blank middle of "a, ,b" becomes
        // empty after the trim and is dropped here.
        if (!item.isEmpty()) out << item;
    }
    return out;
}

}  // namespace

const QList<SourceRow::Kind>& SourceRow::kinds()
{
    static const QList<Kind> all{Kind::web, Kind::reddit, Kind::hn, Kind::track, Kind::mine};
    return all;
}

QString SourceRow::raw(Kind kind) { return QString::fromUtf8(info(kind).raw); }
QString SourceRow::label(Kind kind) { return QString::fromUtf8(info(kind).label); }
QString SourceRow::symbol(Kind kind) { return QString::fromUtf8(info(kind).symbol); }
QString SourceRow::placeholder(Kind kind) { return QString::fromUtf8(info(kind).placeholder); }

std::optional<SourceRow::Kind> SourceRow::kindOf(const QString& raw)
{
    // The match is exact, case included: "web" is found, "Web" is not.
    for (Kind k : kinds())
        if (SourceRow::raw(k) == raw) return k;
    return std::nullopt;
}

QList<SourceRow> SourceRow::rows(const MissionDraft::Satellite& sat)
{
    QList<SourceRow> out;
    auto add = [&out](Kind kind, const QString& value) {
        SourceRow row;
        row.kind = kind;
        row.value = value;
        out << row;
    };
    for (const QString& item : commaItems(sat.web)) add(Kind::web, item);
    // Copied, not referenced, because remove() edits in place: "r/ClaudeAI, LocalLLaMA" gives the
    // rows ClaudeAI and LocalLLaMA.
    for (QString item : commaItems(sat.reddit)) add(Kind::reddit, item.remove(QStringLiteral("r/")));
    // One search phrase, not a list, so a comma stays part of it.
    if (!Text::trimBlanks(sat.hn).isEmpty()) add(Kind::hn, sat.hn);
    for (const QString& item : commaItems(sat.track)) add(Kind::track, item);
    if (sat.mine) add(Kind::mine, QString());
    return out;
}

// The rows are read from m_sat, so m_sat must stay declared before m_rows.
AgentEditorModel::AgentEditorModel(const AgentEditTarget& target, QObject* parent)
    : QObject(parent), m_sat(target.initial.value_or(MissionDraft::Satellite())), m_rows(SourceRow::rows(m_sat))
{
}

void AgentEditorModel::setSat(const MissionDraft::Satellite& sat)
{
    if (m_sat == sat) return;
    m_sat = sat;
    Q_EMIT changed();
}

void AgentEditorModel::setRows(const QList<SourceRow>& rows)
{
    // Row ids take part in the comparison. An equal list emits nothing, so a listener that sets
    // the same rows again from changed() starts no loop.
    if (m_rows == rows) return;
    m_rows = rows;
    Q_EMIT changed();
}

void AgentEditorModel::addRow(SourceRow::Kind kind)
{
    SourceRow row;
    row.kind = kind;
    m_rows << row;
    Q_EMIT changed();
}

void AgentEditorModel::setKind(const QUuid& id, SourceRow::Kind kind)
{
    // Edited as a copy so that setRows() can compare old with new: an unknown id or the same kind
    // emits nothing.
    QList<SourceRow> rows = m_rows;
    for (SourceRow& r : rows)
        if (r.id == id) r.kind = kind;
    setRows(rows);
}

void AgentEditorModel::setValue(const QUuid& id, const QString& value)
{
    QList<SourceRow> rows = m_rows;
    for (SourceRow& r : rows)
        if (r.id == id) r.value = value;
    setRows(rows);
}

void AgentEditorModel::removeRow(const QUuid& id)
{
    QList<SourceRow> rows = m_rows;
    rows.removeIf([&id](const SourceRow& r) { return r.id == id; });
    setRows(rows);
}

QList<SourceRow::Kind> AgentEditorModel::addable() const
{
    QList<SourceRow::Kind> out;
    for (SourceRow::Kind k : SourceRow::kinds()) {
        // The agent has one hn string and one mine flag, so a second row of either kind would have
        // nowhere to go.
        const bool single = k == SourceRow::Kind::hn || k == SourceRow::Kind::mine;
        const bool present = std::any_of(m_rows.begin(), m_rows.end(), [k](const SourceRow& r) { return r.kind == k; });
        if (!(single && present)) out << k;
    }
    return out;
}

MissionDraft::Satellite AgentEditorModel::result() const
{
    MissionDraft::Satellite out = m_sat;
    auto joined = [this](SourceRow::Kind kind) {
        QStringList items;
        for (const SourceRow& r : m_rows) {
            if (r.kind != kind) continue;
            const QString item = Text::trimBlanks(r.value);
            if (!item.isEmpty()) items << item;
        }
        // Rows "a", a blank one and " b " become "a, b", which rows() splits into two rows again.
        return items.join(QStringLiteral(", "));
    };
    out.reddit = joined(SourceRow::Kind::reddit);
    out.web = joined(SourceRow::Kind::web);
    out.track = joined(SourceRow::Kind::track);
    // Cleared first, so that deleting the row also clears the source on the agent.
    out.hn.clear();
    out.mine = false;
    bool firstHn = true;
    for (const SourceRow& r : m_rows) {
        // setKind() can still produce a second hn row; the first one counts, even when it is
        // blank.
        if (r.kind == SourceRow::Kind::hn && firstHn) {
            out.hn = Text::trimBlanks(r.value);
            firstHn = false;
        }
        if (r.kind == SourceRow::Kind::mine) out.mine = true;
    }
    return out;
}
