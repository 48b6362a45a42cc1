#include "TownTable.h"

#include "TownIndexFormat.h"

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using TownIndexFormat::none;

struct TownTable::Parts {
    const TownIndexFormat::Header* header = nullptr;
    const TownIndexFormat::Town* towns = nullptr;
    const TownIndexFormat::Node* nodes = nullptr;
    const TownIndexFormat::Token* tokens = nullptr;
    const TownIndexFormat::Probe* probes = nullptr;
    const char* pool = nullptr;
};

namespace {

bool startsWith(const char* text, size_t length, const char* prefix, size_t prefixLength)
{
    return length >= prefixLength && std::memcmp(text, prefix, prefixLength) == 0;
}

struct Weighed {
    gint index;
    gdouble weight;
};

// The library's order: heavier first, weights within 1e-5 as equal.
int heavierFirst(const Weighed& a, const Weighed& b)
{
    const gdouble delta = b.weight - a.weight;
    if (delta < -1e-5) return -1;
    if (delta > 1e-5) return 1;
    return 0;
}

bool isFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string TownTable::defaultPath(const std::string& programDir)
{
    const char* set = std::getenv("VESK_MAPS_TOWNS");
    if (set && *set) return set;
    const std::string beside = (programDir == "/" ? std::string() : programDir) + "/share/vesk-maps/towns.index";
    if (isFile(beside)) return beside;
    // One folder up, the ".." taken away as the tool has always spelled it.
    const std::string::size_type slash = programDir.find_last_of('/');
    const std::string parent = slash == std::string::npos || slash == 0 ? std::string() : programDir.substr(0, slash);
    return parent + "/share/vesk-maps/towns.index";
}

std::unique_ptr<TownTable> TownTable::open(const std::string& path, std::string* why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = "no towns index at " + path;
        return nullptr;
    }
    struct stat st{};
    std::unique_ptr<TownTable> table(new TownTable);
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data != MAP_FAILED) {
            table->m_data = static_cast<const unsigned char*>(data);
            table->m_size = size_t(st.st_size);
        }
    }
    ::close(fd);
    if (!table->m_data) {
        *why = "cannot read the towns index " + path;
        return nullptr;
    }
    if (!table->check(why)) {
        *why = "the towns index " + path + " " + *why;
        return nullptr;
    }
    return table;
}

TownTable::~TownTable()
{
    if (m_data) ::munmap(const_cast<unsigned char*>(m_data), m_size);
}

bool TownTable::check(std::string* why)
{
    using namespace TownIndexFormat;
    auto parts = std::make_unique<Parts>();
    if (m_size < sizeof(Header)) {
        *why = "is cut short";
        return false;
    }
    const auto* header = reinterpret_cast<const Header*>(m_data);
    if (std::memcmp(header->magic, magic, sizeof magic) != 0) {
        *why = "is not one this program reads";
        return false;
    }
    const std::uint64_t expected = sizeof(Header) + std::uint64_t(header->towns) * sizeof(Town)
        + std::uint64_t(header->nodes) * sizeof(Node) + std::uint64_t(header->tokens) * sizeof(Token)
        + std::uint64_t(header->probes) * sizeof(Probe) + header->poolBytes;
    if (expected != m_size) {
        *why = "is cut short or too long";
        return false;
    }
    if (checksum(m_data + sizeof(Header), m_size - sizeof(Header)) != header->checksum) {
        *why = "is damaged";
        return false;
    }
    const unsigned char* at = m_data + sizeof(Header);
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
    const std::uint32_t pool = header->poolBytes;
    bool sound = pool > 0 && parts->pool[pool - 1] == '\0' && header->foreignChars < pool
        && header->foreignAscii < pool && header->libraryPath < pool;
    for (std::uint32_t i = 0; sound && i < header->towns; ++i) {
        const Town& t = parts->towns[i];
        sound = t.name < pool && (t.address == none || t.address < pool) && (t.node == none || t.node < header->nodes);
    }
    for (std::uint32_t i = 0; sound && i < header->nodes; ++i)
        sound = std::uint64_t(parts->nodes[i].firstToken) + parts->nodes[i].count <= header->tokens;
    for (std::uint32_t i = 0; sound && i < header->tokens; ++i) {
        const Token& t = parts->tokens[i];
        sound = std::uint64_t(t.folded) + t.length < pool && parts->pool[t.folded + t.length] == '\0'
            && (t.ascii == none || t.ascii < pool) && (t.next == none || t.next < header->nodes);
    }
    for (std::uint32_t i = 0; sound && i < header->probes; ++i)
        sound = parts->probes[i].msgid < pool && parts->probes[i].msgstr < pool;
    if (!sound) {
        *why = "is damaged";
        return false;
    }
    // The library as the loader would find it now, looked at without loading it.
    struct stat st{};
    if (::stat(parts->pool + header->libraryPath, &st) != 0 || std::uint64_t(st.st_size) != header->librarySize
        || std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec != header->libraryMtimeNs) {
        *why = "was made from another version of the place library";
        return false;
    }
    m_parts = std::move(parts);
    return true;
}

const char* TownTable::text(std::uint32_t offset) const { return m_parts->pool + offset; }

int TownTable::size() const { return int(m_parts->header->towns); }

bool TownTable::fitsHere(std::string* why) const
{
    const auto* header = m_parts->header;
    for (std::uint32_t i = 0; i < header->probes; ++i) {
        const auto& probe = m_parts->probes[i];
        if (std::strcmp(g_dgettext("geonames", text(probe.msgid)), text(probe.msgstr)) == 0) {
            *why = "the place names are translated here";
            return false;
        }
    }
    gchar* ascii = g_str_to_ascii(text(header->foreignChars), nullptr);
    const bool same = std::strcmp(ascii, text(header->foreignAscii)) == 0;
    g_free(ascii);
    if (!same) {
        *why = "words turn to ASCII differently here";
        return false;
    }
    return true;
}

// The library's weighing of a name against the query's words, step for step: each word
// in turn must begin the name's word at the same place; on the first that does not, it
// starts over that word's length into the name and the match is no longer whole.
double TownTable::match(char** words, const size_t* lengths, int count, std::uint32_t node, bool* allPrefix) const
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
        if (std::uint32_t(i) >= n.count) {
            *allPrefix = false;
            return 0.0;
        }
        const auto& token = m_parts->tokens[n.firstToken + std::uint32_t(i)];
        const char* folded = text(token.folded);
        bool matches = startsWith(folded, token.length, words[i], lengths[i]);
        if (!matches && token.ascii != none) {
            const char* ascii = text(token.ascii);
            matches = startsWith(ascii, std::strlen(ascii), words[i], lengths[i]);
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

std::vector<TownTable::Match> TownTable::weighed(const char* query) const
{
    std::vector<Match> found;
    gchar** words = g_str_tokenize_and_fold(query, nullptr, nullptr);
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
    std::vector<Weighed> order;
    for (std::uint32_t i = 0; i < header->towns; ++i) {
        const auto& town = m_parts->towns[i];
        bool allPrefix = false;
        gdouble weight = match(words, lengths.data(), count, town.node, &allPrefix);
        weight *= gdouble(CLAMP(town.population, 1u, 1000000u)) / 1000000;
        if (allPrefix) weight += 1;
        weight = MAX(weight, 0.0);
        if (!(weight > 0.0)) continue;
        const Weighed here{gint(i), weight};
        size_t low = 0, high = order.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (heavierFirst(here, order[mid]) < 0) high = mid;
            else low = mid + 1;
        }
        order.insert(order.begin() + std::ptrdiff_t(low), here);
    }
    g_strfreev(words);
    found.reserve(order.size());
    for (const Weighed& m : order) {
        const auto& town = m_parts->towns[m.index];
        found.push_back({text(town.name), town.address == none ? nullptr : text(town.address), town.latitude,
                         town.longitude, m.weight});
    }
    return found;
}
