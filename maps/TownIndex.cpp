// GLib (through the place library's header) before Qt's keyword macros.
#include <geonames.h>

#include "TownIndex.h"

#include "TownIndexFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using TownIndexFormat::none;

struct TownIndex::Parts {
    const TownIndexFormat::Header* header = nullptr;
    const TownIndexFormat::Town* towns = nullptr;
    const TownIndexFormat::Node* nodes = nullptr;
    const TownIndexFormat::Token* tokens = nullptr;
    const TownIndexFormat::Probe* probes = nullptr;
    const char* pool = nullptr;
};

namespace {

// The place library's file, as the index stamps it.
bool libraryStamp(quint64* size, qint64* mtimeNs)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&geonames_get_n_cities), &info) || !info.dli_fname) return false;
    char* real = realpath(info.dli_fname, nullptr);
    if (!real) return false;
    struct stat st{};
    const bool ok = ::stat(real, &st) == 0;
    std::free(real);
    *size = quint64(st.st_size);
    *mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return ok;
}

bool hasPrefix(const char* text, size_t length, const char* prefix, size_t prefixLength)
{
    return length >= prefixLength && std::memcmp(text, prefix, prefixLength) == 0;
}

struct Match {
    gint index;
    gdouble weight;
};

// The library's order: heavier first, weights within 1e-5 as equal.
gint heavierFirst(gconstpointer a, gconstpointer b, gpointer)
{
    const gdouble delta = static_cast<const Match*>(b)->weight - static_cast<const Match*>(a)->weight;
    if (delta < -1e-5) return -1;
    if (delta > 1e-5) return 1;
    return 0;
}

}  // namespace

QString TownIndex::defaultPath()
{
    const QString set = qEnvironmentVariable("VESK_MAPS_TOWNS");
    if (!set.isEmpty()) return set;
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {QStringLiteral("/share/vesk-maps/towns.index"),
                                     QStringLiteral("/../share/vesk-maps/towns.index")}) {
        const QString file = QDir::cleanPath(program + candidate);
        if (QFileInfo(file).isFile()) return file;
    }
    return QDir::cleanPath(program + QStringLiteral("/../share/vesk-maps/towns.index"));
}

std::unique_ptr<TownIndex> TownIndex::open(const QString& path, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("no towns index at ") + path;
        return nullptr;
    }
    struct stat st{};
    std::unique_ptr<TownIndex> index(new TownIndex);
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data != MAP_FAILED) {
            index->m_data = static_cast<const uchar*>(data);
            index->m_size = st.st_size;
        }
    }
    ::close(fd);
    if (!index->m_data) {
        *why = QStringLiteral("cannot read the towns index ") + path;
        return nullptr;
    }
    if (!index->check(why)) {
        *why = QStringLiteral("the towns index ") + path + QStringLiteral(" ") + *why;
        return nullptr;
    }
    return index;
}

TownIndex::~TownIndex()
{
    if (m_data) ::munmap(const_cast<uchar*>(m_data), size_t(m_size));
}

bool TownIndex::check(QString* why)
{
    using namespace TownIndexFormat;
    auto parts = std::make_unique<Parts>();
    if (quint64(m_size) < sizeof(Header)) {
        *why = QStringLiteral("is cut short");
        return false;
    }
    const auto* header = reinterpret_cast<const Header*>(m_data);
    if (std::memcmp(header->magic, magic, sizeof magic) != 0) {
        *why = QStringLiteral("is not one this program reads");
        return false;
    }
    const quint64 expected = sizeof(Header) + quint64(header->towns) * sizeof(Town) + quint64(header->nodes) * sizeof(Node)
        + quint64(header->tokens) * sizeof(Token) + quint64(header->probes) * sizeof(Probe) + header->poolBytes;
    if (expected != quint64(m_size)) {
        *why = QStringLiteral("is cut short or too long");
        return false;
    }
    if (checksum(m_data + sizeof(Header), quint64(m_size) - sizeof(Header)) != header->checksum) {
        *why = QStringLiteral("is damaged");
        return false;
    }
    quint64 librarySize = 0;
    qint64 libraryMtime = 0;
    if (!libraryStamp(&librarySize, &libraryMtime) || librarySize != header->librarySize
        || libraryMtime != header->libraryMtimeNs) {
        *why = QStringLiteral("was made from another version of the place library");
        return false;
    }
    const uchar* at = m_data + sizeof(Header);
    parts->header = header;
    parts->towns = reinterpret_cast<const Town*>(at);
    at += header->towns * sizeof(Town);
    parts->nodes = reinterpret_cast<const Node*>(at);
    at += header->nodes * sizeof(Node);
    parts->tokens = reinterpret_cast<const Token*>(at);
    at += header->tokens * sizeof(Token);
    parts->probes = reinterpret_cast<const Probe*>(at);
    at += header->probes * sizeof(Probe);
    parts->pool = reinterpret_cast<const char*>(at);

    // Every offset inside its table, every text ended: a sound checksum over a file
    // written wrong is still no licence to read past the map.
    const quint32 pool = header->poolBytes;
    bool sound = pool > 0 && parts->pool[pool - 1] == '\0' && header->foreignChars < pool && header->foreignAscii < pool;
    for (quint32 i = 0; sound && i < header->towns; ++i) {
        const Town& t = parts->towns[i];
        sound = t.name < pool && (t.address == none || t.address < pool) && (t.node == none || t.node < header->nodes);
    }
    for (quint32 i = 0; sound && i < header->nodes; ++i)
        sound = quint64(parts->nodes[i].firstToken) + parts->nodes[i].count <= header->tokens;
    for (quint32 i = 0; sound && i < header->tokens; ++i) {
        const Token& t = parts->tokens[i];
        sound = quint64(t.folded) + t.length < pool && parts->pool[t.folded + t.length] == '\0'
            && (t.ascii == none || t.ascii < pool) && (t.next == none || t.next < header->nodes);
    }
    for (quint32 i = 0; sound && i < header->probes; ++i)
        sound = parts->probes[i].msgid < pool && parts->probes[i].msgstr < pool;
    if (!sound) {
        *why = QStringLiteral("is damaged");
        return false;
    }
    m_parts = std::move(parts);
    return true;
}

const char* TownIndex::text(quint32 offset) const { return m_parts->pool + offset; }

int TownIndex::size() const { return int(m_parts->header->towns); }

bool TownIndex::fitsHere(QString* why) const
{
    const auto* header = m_parts->header;
    for (quint32 i = 0; i < header->probes; ++i) {
        const auto& probe = m_parts->probes[i];
        if (std::strcmp(g_dgettext("geonames", text(probe.msgid)), text(probe.msgstr)) == 0) {
            *why = QStringLiteral("the place names are translated here");
            return false;
        }
    }
    gchar* ascii = g_str_to_ascii(text(header->foreignChars), nullptr);
    const bool same = std::strcmp(ascii, text(header->foreignAscii)) == 0;
    g_free(ascii);
    if (!same) {
        *why = QStringLiteral("words turn to ASCII differently here");
        return false;
    }
    return true;
}

// The library's weighing of a name against the query's words, step for step: each word
// in turn must begin the name's word at the same place; on the first that does not, it
// starts over that word's length into the name and the match is no longer whole.
double TownIndex::match(char** words, const size_t* lengths, int count, quint32 node, bool* allPrefix) const
{
    *allPrefix = true;
    if (node == none) {
        *allPrefix = false;
        return 0.0;
    }
    const auto& n = m_parts->nodes[node];
    gdouble weight = 0.0;
    int i = 0;
    for (; i < count; ++i) {
        if (quint32(i) >= n.count) {
            *allPrefix = false;
            return 0.0;
        }
        const auto& token = m_parts->tokens[n.firstToken + quint32(i)];
        const char* folded = text(token.folded);
        bool matches = hasPrefix(folded, token.length, words[i], lengths[i]);
        if (!matches && token.ascii != none) {
            const char* ascii = text(token.ascii);
            matches = hasPrefix(ascii, std::strlen(ascii), words[i], lengths[i]);
        }
        if (!matches) {
            const double aux = match(words, lengths, count, token.next, allPrefix);
            *allPrefix = false;
            return aux;
        }
        weight += gdouble(lengths[i]) / gdouble(token.length);
    }
    return weight / i;
}

QList<Place> TownIndex::townsMatching(const QString& query) const
{
    QList<Place> places;
    for (auto& [place, weight] : weighed(query)) places.append(std::move(place));
    return places;
}

QList<std::pair<Place, double>> TownIndex::weighed(const QString& query) const
{
    QList<std::pair<Place, double>> found;
    const QByteArray utf8 = query.toUtf8();
    gchar** words = g_str_tokenize_and_fold(utf8.constData(), nullptr, nullptr);
    const int count = int(g_strv_length(words));
    // No words weigh nothing: the library finds no town.
    if (count == 0) {
        g_strfreev(words);
        return found;
    }
    std::vector<size_t> lengths;
    for (int i = 0; i < count; ++i) lengths.push_back(std::strlen(words[i]));

    // Each match goes in after those it does not outweigh by more than 1e-5, as the
    // library puts it in its sorted sequence. That sequence is a tree whose shape follows
    // the addresses of its nodes, so among towns whose weights chain within 1e-5 of each
    // other the library's order changes from run to run; a sorted array searched by
    // halves gives one of those orders, the same on every run.
    const auto* header = m_parts->header;
    std::vector<Match> order;
    for (quint32 i = 0; i < header->towns; ++i) {
        const auto& town = m_parts->towns[i];
        bool allPrefix = false;
        gdouble weight = match(words, lengths.data(), count, town.node, &allPrefix);
        weight *= gdouble(CLAMP(town.population, 1u, 1000000u)) / 1000000;
        if (allPrefix) weight += 1;
        weight = MAX(weight, 0.0);
        if (!(weight > 0.0)) continue;
        const Match here{gint(i), weight};
        size_t low = 0, high = order.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (heavierFirst(&here, &order[mid], nullptr) < 0) high = mid;
            else low = mid + 1;
        }
        order.insert(order.begin() + qptrdiff(low), here);
    }
    g_strfreev(words);
    found.reserve(qsizetype(order.size()));
    for (const Match& m : order) {
        const auto& town = m_parts->towns[m.index];
        Place place;
        const QString name = QString::fromUtf8(text(town.name));
        if (!name.isEmpty()) place.name = name;
        place.coordinate = {town.latitude, town.longitude};
        if (town.address != none) place.address = Place::Address{{}, QString::fromUtf8(text(town.address))};
        found.append({std::move(place), m.weight});
    }
    return found;
}
