#pragma once
#include "history/SessionsList.h"

#include <QHash>
#include <QStandardItemModel>

class HistoryModel;

// The sessions column's items: one top-level item per section, one child per
// row, kept by key so a reload changes only what changed. Session rows drag
// their id as plain text; the drop targets hand dropped ids to the model.
class SessionsItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, SectionKeyRole };
    // What an item is: a section header or a row, by kind.
    enum class Item { pinnedHeader, folderHeader, readingHeader, groupHeader, pinnedAnswers, session, placeholder };

    explicit SessionsItemModel(HistoryModel& model, QObject* parent = nullptr);

    // Takes the model's sections now.
    void sync();

    Item itemKind(const QModelIndex& index) const;
    const SessionsList::Section* section(const QModelIndex& index) const;  // of a header or a row
    const SessionsList::Row* row(const QModelIndex& index) const;
    // The item whose selection value is `value`.
    QModelIndex indexOf(const QString& value) const;
    // Where a drop on this index lands; nothing for items that take no drops.
    std::optional<SessionsList::DropOn> dropOn(const QModelIndex& index) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    QModelIndex dropIndex(int row, const QModelIndex& parent) const;
    HistoryModel& m_model;
    QList<SessionsList::Section> m_sections;
    QHash<QString, int> m_sectionAt;  // section key → position in m_sections
};
