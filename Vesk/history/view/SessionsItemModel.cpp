/*
 * Turns the sections computed from the history model into a two-level item tree and answers
 * questions about it. Each item stores only its kind, its section's key, its texts and a stamp;
 * the full data stays in m_sections and is found again through the key and the row's position. The
 * items and m_sections therefore have to change together, which sync() does. Drags carry session
 * ids as lines of plain text, and drops pass such lines to SessionsList::drop along with the kind
 * of target.
 */
#include "history/view/SessionsItemModel.h"

#include "history/HistoryModel.h"
#include "history/view/KeyedItems.h"

#include <QMimeData>

using SessionsList::Row;
using SessionsList::Section;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new kind. The
// return after it covers values outside the enum.
SessionsItemModel::Item headerKind(Section::Kind kind)
{
    switch (kind) {
    case Section::Kind::pinned: return SessionsItemModel::Item::pinnedHeader;
    case Section::Kind::folder: return SessionsItemModel::Item::folderHeader;
    case Section::Kind::reading: return SessionsItemModel::Item::readingHeader;
    case Section::Kind::group: return SessionsItemModel::Item::groupHeader;
    }
    return SessionsItemModel::Item::groupHeader;
}

SessionsItemModel::Item rowKind(Row::Kind kind)
{
    switch (kind) {
    case Row::Kind::pinnedAnswers: return SessionsItemModel::Item::pinnedAnswers;
    case Row::Kind::session: return SessionsItemModel::Item::session;
    case Row::Kind::placeholder: return SessionsItemModel::Item::placeholder;
    }
    return SessionsItemModel::Item::session;
}

QStandardItem* newItem()
{
    auto* item = new QStandardItem;
    item->setEditable(false);
    return item;
}

}  // namespace

SessionsItemModel::SessionsItemModel(HistoryModel& model, QObject* parent) : QStandardItemModel(parent), m_model(model) {}

// Replaces the sections first, then brings the items in line. Pointers handed out earlier by
// section() and row() are invalid from then on, so callers must not keep them across a sync.
void SessionsItemModel::sync()
{
    m_sections = SessionsList::sections(m_model);
    m_sectionAt.clear();
    QStringList keys;
    for (int i = 0; i < m_sections.size(); ++i) {
        keys << m_sections[i].key;
        m_sectionAt.insert(m_sections[i].key, i);
    }
    KeyedItems::sync(invisibleRootItem(), keys, [](int) { return newItem(); }, [this](QStandardItem* header, int i) {
        const Section& section = m_sections[i];
        // Values are written only when they differ, here and for the rows below, so an unchanged
        // item sends no change signal and isn't repainted.
        if (header->data(KindRole) != int(headerKind(section.kind))) header->setData(int(headerKind(section.kind)), KindRole);
        if (header->data(SectionKeyRole) != section.key) header->setData(section.key, SectionKeyRole);
        if (header->text() != section.title) header->setText(section.title);
        QStringList rowKeys;
        for (const Row& r : section.rows) rowKeys << r.key;
        KeyedItems::sync(header, rowKeys, [](int) { return newItem(); }, [&section](QStandardItem* item, int j) {
            const Row& r = section.rows[j];
            if (item->data(KindRole) != int(rowKind(r.kind))) item->setData(int(rowKind(r.kind)), KindRole);
            // Rows carry their section's key too, which lets section() work the same way for a
            // header and a row.
            if (item->data(SectionKeyRole) != section.key) item->setData(section.key, SectionKeyRole);
            // The row's look may have changed with the same key: have it repainted.
            const QString text = r.kind == Row::Kind::session ? r.session.shownTitle() : r.key;
            // The stamp is only compared, never shown. Pinning a session flips its lowest bit, for
            // example, and storing the new value sends the change signal that gets the row
            // repainted though its title is the same.
            const QVariant stamp = QVariant::fromValue(qHash(r.session) ^ size_t(r.pinnedAnswers) ^ size_t(r.pinned));
            if (item->text() != text) item->setText(text);
            // The pinned answers' row is drawn with words of its own: heard with them, not its key.
            const QString heard = r.kind == Row::Kind::pinnedAnswers
                                      ? QStringLiteral("Pinned answers, ") + SessionsList::pinnedAnswersLine(r.pinnedAnswers)
                                      : text;
            if (item->data(Qt::AccessibleTextRole) != heard) item->setData(heard, Qt::AccessibleTextRole);
            if (item->data(Qt::UserRole + 50) != stamp) item->setData(stamp, Qt::UserRole + 50);
        });
    });
}

// An index without a stored kind reads as 0, which is pinnedHeader, so an invalid index must be
// ruled out by the caller where that matters, as dropOn() and flags() do.
SessionsItemModel::Item SessionsItemModel::itemKind(const QModelIndex& index) const
{
    return Item(index.data(KindRole).toInt());
}

// The pointer leads into m_sections and holds until the next sync(). Null means the index carries
// no known section key.
const Section* SessionsItemModel::section(const QModelIndex& index) const
{
    const auto it = m_sectionAt.constFind(index.data(SectionKeyRole).toString());
    return it == m_sectionAt.cend() ? nullptr : &m_sections[*it];
}

// Headers have no parent and give null. Rows are matched by position, so the children of a header
// must stand in the same order as the section's rows.
const Row* SessionsItemModel::row(const QModelIndex& index) const
{
    if (!index.parent().isValid()) return nullptr;
    const Section* s = section(index);
    if (!s || index.row() >= s->rows.size()) return nullptr;
    return &s->rows[index.row()];
}

// Searches section by section and returns the first match. Placeholders are passed over because
// they can't be selected, and an unknown value gives an invalid index.
QModelIndex SessionsItemModel::indexOf(const QString& value) const
{
    for (int i = 0; i < rowCount(); ++i) {
        const QModelIndex header = index(i, 0);
        for (int j = 0; j < rowCount(header); ++j) {
            const QModelIndex child = index(j, 0, header);
            const Item kind = itemKind(child);
            if ((kind == Item::session || kind == Item::pinnedAnswers) && child.data(KeyedItems::KeyRole).toString() == value)
                return child;
        }
    }
    return {};
}

// A session takes drops only inside a folder, where it stands for that folder. Sessions elsewhere,
// the pinned answers and the pinned and reading headers refuse them.
std::optional<SessionsList::DropOn> SessionsItemModel::dropOn(const QModelIndex& index) const
{
    if (!index.isValid()) return std::nullopt;
    switch (itemKind(index)) {
    case Item::folderHeader: return SessionsList::DropOn::folderHeader;
    case Item::groupHeader: return SessionsList::DropOn::groupHeader;
    case Item::placeholder: return SessionsList::DropOn::emptyFolder;
    case Item::session: {
        const Section* s = section(index);
        if (s && s->kind == Section::Kind::folder) return SessionsList::DropOn::folderRow;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Built from the kind alone, without asking the item for its own flags. The pinned answers can be
// selected but not dragged, and headers can't be selected.
Qt::ItemFlags SessionsItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    const Item kind = itemKind(index);
    if (kind == Item::session || kind == Item::pinnedAnswers) f |= Qt::ItemIsSelectable;
    if (kind == Item::session) f |= Qt::ItemIsDragEnabled;
    if (dropOn(index)) f |= Qt::ItemIsDropEnabled;
    return f;
}

QStringList SessionsItemModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// Keeps only the sessions of a mixed selection. With none left it returns null, and the view then
// starts no drag. The caller owns the returned data.
QMimeData* SessionsItemModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList ids;
    for (const QModelIndex& i : indexes)
        if (itemKind(i) == Item::session) ids << i.data(KeyedItems::KeyRole).toString();
    if (ids.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setText(ids.join(QLatin1Char('\n')));
    return data;
}

// Between two rows of a folder the view passes the folder header as parent, so the drop counts as
// one on the header. Between sections the parent is invalid, and dropOn() refuses it.
QModelIndex SessionsItemModel::dropIndex(int row, const QModelIndex& parent) const
{
    // On an item, or between the rows of a section, which counts as its header.
    Q_UNUSED(row);
    return parent;
}

bool SessionsItemModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const
{
    return data && data->hasText() && dropOn(dropIndex(row, parent)).has_value();
}

// Splits the text back into the lines mimeData() joined, skipping empty ones. The folder id stays
// empty for a group header.
bool SessionsItemModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    const QModelIndex target = dropIndex(row, parent);
    const auto on = dropOn(target);
    if (!data || !data->hasText() || !on) return false;
    const QStringList texts = data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const Section* s = section(target);
    // Copied rather than referenced, so it stays valid even if the drop leads to a sync that
    // replaces the sections.
    const QString folderId = s && s->kind == Section::Kind::folder ? s->folder.id : QString();
    return SessionsList::drop(m_model, *on, texts, folderId);
}
