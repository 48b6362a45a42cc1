/*
 * Wraps the Qt-free town table for callers that use Qt, converting paths, reasons and matches both
 * ways. Opening yields an index or a reason; the caller then asks whether it fits this environment
 * before trusting its answers. Queries all go through the weighed form.
 */
#include "TownIndex.h"

#include "TownTable.h"

#include <QCoreApplication>
#include <QFile>

TownIndex::TownIndex(std::unique_ptr<TownTable> table) : m_table(std::move(table)) {}

TownIndex::~TownIndex() = default;

QString TownIndex::defaultPath()
{
    return QFile::decodeName(
        QByteArray::fromStdString(TownTable::defaultPath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())));
}

std::unique_ptr<TownIndex> TownIndex::open(const QString& path, QString* why)
{
    std::string reason;
    std::unique_ptr<TownTable> table = TownTable::open(QFile::encodeName(path).toStdString(), &reason);
    if (!table) {
        *why = QString::fromStdString(reason);
        return nullptr;
    }
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<TownIndex>(new TownIndex(std::move(table)));
}

bool TownIndex::fitsHere(QString* why) const
{
    std::string reason;
    if (m_table->fitsHere(&reason)) return true;
    *why = QString::fromStdString(reason);
    return false;
}

int TownIndex::size() const { return m_table->size(); }

QList<Place> TownIndex::townsMatching(const QString& query) const
{
    QList<Place> places;
    // The list is a temporary of our own, so its places can be moved out; the weights are dropped
    // and the order stays.
    for (auto& [place, weight] : weighed(query)) places.append(std::move(place));
    return places;
}

QList<std::pair<Place, double>> TownIndex::weighed(const QString& query) const
{
    QList<std::pair<Place, double>> found;
    const std::vector<TownTable::Match> matches = m_table->weighed(query.toUtf8().constData());
    found.reserve(qsizetype(matches.size()));
    for (const TownTable::Match& m : matches) {
        Place place;
        const QString name = QString::fromUtf8(m.name);
        if (!name.isEmpty()) place.name = name;
        place.coordinate = {m.latitude, m.longitude};
        // A null address leaves the field unset; otherwise it is a full form without a short one.
        if (m.address) place.address = Place::Address{{}, QString::fromUtf8(m.address)};
        found.append({std::move(place), m.weight});
    }
    return found;
}
