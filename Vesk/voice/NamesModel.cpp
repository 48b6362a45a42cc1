/*
 * Holds the pronunciation pairs being edited and writes the whole list back after a change. The
 * setters and remove() go through setRows(), which announces the new rows and then calls save().
 * What the constructor learned about the file decides whether save() may replace it.
 */
#include "voice/NamesModel.h"

#include "base/Files.h"
#include "base/Log.h"
#include "voice/Pronounce.h"

NamesModel::NamesModel(QObject* parent) : QObject(parent)
{
    const Files::Read<QByteArray> file = Files::contents(Pronounce::url());
    if (file.isUnreadable()) {
        m_unreadable = true;
        Log::line(QStringLiteral("names: %1 unreadable (%2); left as it is").arg(Pronounce::url(), file.reason()));
    } else if (file.hasValue() && !Pronounce::decode(file.value())) {
        m_unparsed = file.value();
    }
    // Pairs with a blank half are left out here, so the next save drops them from the file.
    m_rows = Pronounce::names();
}

void NamesModel::setRows(const QList<SayAs>& rows)
{
    // An equal list causes neither a signal nor a write.
    if (rows == m_rows) return;
    m_rows = rows;
    Q_EMIT rowsChanged();
    save();
}

void NamesModel::setName(int row, const QString& name)
{
    if (row < 0 || row >= m_rows.size()) return;
    // Edited as a copy, so that setRows() can still compare it with the old list.
    QList<SayAs> rows = m_rows;
    rows[row].name = name;
    setRows(rows);
}

void NamesModel::setSay(int row, const QString& say)
{
    if (row < 0 || row >= m_rows.size()) return;
    QList<SayAs> rows = m_rows;
    rows[row].say = say;
    setRows(rows);
}

void NamesModel::add()
{
    // Always a change, even after an empty pair: the list grows by one.
    m_rows.append(SayAs());
    Q_EMIT rowsChanged();
    save();
}

void NamesModel::remove(int row)
{
    if (row < 0 || row >= m_rows.size()) return;
    QList<SayAs> rows = m_rows;
    rows.removeAt(row);
    setRows(rows);
}

void NamesModel::save()
{
    // A file that is there but cannot be read may hold the user's list: never replace it.
    if (m_unreadable) return;
    const QString path = Pronounce::url();
    if (m_unparsed) {
        QString why;
        if (!Files::writeAtomic(path + QStringLiteral(".bak"), *m_unparsed, Files::Private, &why)) {
            Log::line(QStringLiteral("names: could not keep %1.bak (%2); left as it is").arg(path, why));
            return;
        }
        Log::line(QStringLiteral("names: %1 did not parse; kept as %1.bak").arg(path));
        // Forgotten only once the backup is written; after a failure the next change tries again.
        m_unparsed.reset();
    }
    QString why;
    if (!Files::writeAtomic(path, Pronounce::encode(m_rows), Files::Private, &why))
        Log::line(QStringLiteral("names: could not write %1 (%2)").arg(path, why));
}
