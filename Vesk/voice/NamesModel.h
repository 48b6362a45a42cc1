#pragma once
#include "voice/SayAs.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <optional>

// The pronunciation list as the settings section edits it. Every change is
// written to names.json at once, blank rows included.
class NamesModel : public QObject {
    Q_OBJECT
public:
    // Starts with the usable pairs of names.json.
    explicit NamesModel(QObject* parent = nullptr);

    const QList<SayAs>& rows() const { return m_rows; }
    void setRows(const QList<SayAs>& rows);  // publishes, then saves

    void setName(int row, const QString& name);
    void setSay(int row, const QString& say);
    void add();           // an empty pair at the end
    void remove(int row);

Q_SIGNALS:
    void rowsChanged();

private:
    void save();

    QList<SayAs> m_rows;
    // The bytes of a names.json that did not parse, kept as names.json.bak
    // before the first overwrite.
    std::optional<QByteArray> m_unparsed;
    bool m_unreadable = false;  // left alone: never overwritten
};
