#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

// Rows kept by id in a column, from a given place in its layout on: a sync
// makes the rows that are new, drops those that are gone and puts them all in
// the order given, leaving every other row (and its menus, focus and
// selection) as it is.
template <typename W, typename Key = QString>
class KeyedRows {
public:
    explicit KeyedRows(QVBoxLayout* column, int at = 0) : m_column(column), m_at(at) {}

    template <typename Make>
    QList<W*> sync(const QList<Key>& ids, Make make)
    {
        QHash<Key, W*> next;
        QList<W*> order;
        for (const Key& id : ids) {
            if (next.contains(id)) continue;
            W* row = m_rows.take(id);
            if (!row) row = make(id);
            next.insert(id, row);
            order << row;
        }
        for (W* gone : std::as_const(m_rows)) {
            m_column->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        m_rows = next;
        for (int i = 0; i < order.size(); ++i) {
            if (m_column->indexOf(order[i]) == m_at + i) continue;
            m_column->removeWidget(order[i]);
            m_column->insertWidget(m_at + i, order[i]);
            order[i]->show();
        }
        return order;
    }

    W* row(const Key& id) const { return m_rows.value(id); }
    qsizetype count() const { return m_rows.size(); }

private:
    QVBoxLayout* m_column;
    int m_at;
    QHash<Key, W*> m_rows;
};
