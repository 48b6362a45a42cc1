// Writes the towns index of vesk-maps from the place library installed on this machine:
// the English names, addresses as the tool prints them, coordinates, the folded words the
// library matches a query against, and probes for translations that rename towns.
// Usage: vesk-maps-towns <output file>
#include <geonames.h>

#include "maps/TownIndexFormat.h"

#include <dlfcn.h>
#include <glob.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace TownIndexFormat;

// Every failure ends here with status 1. The final rename is the last step that can fail, so an
// index already at the output path stays as it was.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "vesk-maps-towns: %s\n", why.c_str());
    std::exit(1);
}

// Texts lie end to end, each closed by a zero byte, and a text is known by the offset of its first
// byte. In an empty pool "Rome" gets 0 and "Italy" 5; adding "Rome" again gives 0.
struct Pool {
    std::string bytes;
    std::unordered_map<std::string, std::uint32_t> seen;

    std::uint32_t add(const std::string& text)
    {
        if (auto it = seen.find(text); it != seen.end()) return it->second;
        const auto at = std::uint32_t(bytes.size());
        bytes.append(text);
        bytes.push_back('\0');
        seen.emplace(text, at);
        return at;
    }
};

// Tables refer to one another by index and to the pool by offset: a town names its first node, a
// node a run of tokens, a token the node to restart from.
struct Writer {
    Pool pool;
    std::vector<Town> towns;
    std::vector<Node> nodes;
    std::vector<Token> tokens;
    std::vector<Probe> probes;
    std::set<std::string> foreign;  // characters beyond ASCII in the words
    int pastTheEnd = 0;

    // The node of `name` from byte `offset` on, made once per offset.
    std::uint32_t nodeAt(const char* name, size_t offset, std::map<size_t, std::uint32_t>& made)
    {
        // Folding can make a word longer than it was in the name, so a restart may land past the
        // end; `none` then makes TownTable::match give up with weight 0. An offset exactly at the
        // end is still allowed and gives a node without words.
        if (offset > std::strlen(name)) {
            ++pastTheEnd;
            return none;
        }
        if (auto it = made.find(offset); it != made.end()) return it->second;
        const auto index = std::uint32_t(nodes.size());
        // Entered before the calls below, so a request for this same offset finds this index. The
        // node pushed next only holds the place until its run of tokens is known.
        made.emplace(offset, index);
        nodes.push_back({});
        gchar** words = g_str_tokenize_and_fold(name + offset, nullptr, nullptr);
        std::vector<std::string> folded;
        for (gchar** w = words; w && *w; ++w) folded.emplace_back(*w);
        g_strfreev(words);
        const auto first = std::uint32_t(tokens.size());
        // A node describes its words as one unbroken run, so the whole run is claimed before the
        // calls below append tokens of their own.
        tokens.resize(tokens.size() + folded.size());
        for (size_t j = 0; j < folded.size(); ++j) {
            Token t{pool.add(folded[j]), std::uint32_t(folded[j].size()), none, none};
            // Only words beyond ASCII carry a second spelling, which match tries after the folded
            // one.
            if (!g_str_is_ascii(folded[j].c_str())) {
                gchar* ascii = g_str_to_ascii(folded[j].c_str(), nullptr);
                t.ascii = pool.add(ascii);
                g_free(ascii);
                for (const char* p = folded[j].c_str(); *p; p = g_utf8_next_char(p))
                    if (static_cast<unsigned char>(*p) >= 0x80) foreign.insert(std::string(p, size_t(g_utf8_next_char(p) - p)));
            }
            tokens[first + j] = t;
        }
        // A restart counts the failing word's folded bytes from this node's start, not from where
        // the word stands. In "New York City", failing on "new" leads to offset 3, and failing on
        // "york" or "city" to offset 4, one shared node.
        for (size_t j = 0; j < folded.size(); ++j) {
            const std::uint32_t next = nodeAt(name, offset + folded[j].size(), made);
            // The call can grow `tokens` and move its storage, so no reference into it is held
            // across the call.
            tokens[first + j].next = next;
        }
        nodes[index] = {first, std::uint32_t(folded.size())};
        return index;
    }
};

// A gettext catalog's entries.
std::vector<std::pair<std::string, std::string>> readCatalog(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A catalog that could not be opened reads as no bytes, and so ends the program at the first
    // word asked for.
    auto word = [&](size_t at) -> std::uint32_t {
        if (at + 4 > bytes.size()) die("a damaged catalog: " + path);
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    if (word(0) != 0x950412deu) die("a catalog in another byte order: " + path);
    const std::uint32_t count = word(8), originals = word(12), translations = word(16);
    std::vector<std::pair<std::string, std::string>> entries;
    // Each table entry is 8 bytes, a length and then an offset: entry 2 of a table at 28 has them
    // at 44 and 48.
    auto text = [&](std::uint32_t table, std::uint32_t i) {
        const std::uint32_t length = word(table + 8 * i), offset = word(table + 8 * i + 4);
        if (size_t(offset) + length > bytes.size()) die("a damaged catalog: " + path);
        return bytes.substr(offset, length);
    };
    for (std::uint32_t i = 0; i < count; ++i) entries.emplace_back(text(originals, i), text(translations, i));
    return entries;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) die("usage: vesk-maps-towns <output file>");
    Writer w;
    std::unordered_map<std::string, std::string> english;  // what a translation would rename
    const gint count = geonames_get_n_cities();
    for (gint i = 0; i < count; ++i) {
        // The type is checked first because g_variant_get needs a format that fits the value.
        GeonamesCity* city = geonames_get_city(i);
        if (!city || !g_variant_is_of_type(city, G_VARIANT_TYPE("(sssssssudd)")))
            die("the place library's towns are not laid out as expected");
        const gchar *id, *name, *stateCode, *state, *countryCode, *country;
        guint32 population;
        gdouble latitude, longitude;
        // With "&s" the texts still belong to `city`, so all of them are copied before
        // geonames_city_free.
        g_variant_get(city, "(&s&s&s&s&s&s&sudd)", &id, &name, &stateCode, &state, &countryCode, &country, nullptr,
                      &population, &latitude, &longitude);
        std::string address;
        // An empty part is left out with its comma: no state leaves just the country, and neither
        // leaves no address.
        for (const gchar* part : {state, country}) {
            if (!*part) continue;
            if (!address.empty()) address += ", ";
            address += part;
        }
        // Offsets mean something within one name only, so each town starts with a fresh map.
        std::map<size_t, std::uint32_t> made;
        const std::uint32_t node = w.nodeAt(name, 0, made);
        w.towns.push_back({latitude, longitude, population, w.pool.add(name), address.empty() ? none : w.pool.add(address),
                           node});
        // The keys take the form of the catalog's msgids: the town's id, country and state codes
        // as in "US.CA", and the country code alone.
        english[id] = name;
        english[std::string(countryCode) + "." + stateCode] = state;
        english[countryCode] = country;
        geonames_city_free(city);
    }

    // One probe per catalog that renames anything.
    glob_t found{};
    if (glob("/usr/share/locale/*/LC_MESSAGES/geonames.mo", 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            for (const auto& [msgid, msgstr] : readCatalog(found.gl_pathv[i])) {
                const auto it = english.find(msgid);
                // An entry that leaves the English name as it is could not show that a translation
                // is in effect.
                if (it == english.end() || msgstr.empty() || msgstr == it->second) continue;
                w.probes.push_back({w.pool.add(msgid), w.pool.add(msgstr)});
                break;
            }
        }
    }
    globfree(&found);

    std::string chars, ascii;
    for (const std::string& c : w.foreign) {
        if (!chars.empty()) chars += ' ';
        chars += c;
    }
    // This program sets no locale, so the conversion is that of the "C" locale;
    // TownTable::fitsHere repeats it under the user's and compares.
    gchar* asciiChars = g_str_to_ascii(chars.c_str(), nullptr);
    ascii = asciiChars;
    g_free(asciiChars);

    Header header{};
    std::memcpy(header.magic, magic, sizeof magic);
    header.towns = std::uint32_t(w.towns.size());
    header.nodes = std::uint32_t(w.nodes.size());
    header.tokens = std::uint32_t(w.tokens.size());
    header.probes = std::uint32_t(w.probes.size());
    header.foreignChars = w.pool.add(chars);
    header.foreignAscii = w.pool.add(ascii);

    // The name the loader found the library by (a link that a newer library moves), not
    // the file it points to: the stamp below is of whatever that name leads to.
    Dl_info info{};
    struct stat st{};
    // A relative name is refused, since it would lead elsewhere from another working folder.
    if (!dladdr(reinterpret_cast<void*>(&geonames_get_n_cities), &info) || !info.dli_fname
        || info.dli_fname[0] != '/' || stat(info.dli_fname, &st) != 0)
        die("cannot find the place library's file");
    header.libraryPath = w.pool.add(info.dli_fname);
    // Taken after the last text is added: TownTable::check refuses a file whose length differs
    // from the sum of its parts.
    header.poolBytes = std::uint32_t(w.pool.bytes.size());
    header.librarySize = std::uint64_t(st.st_size);
    header.libraryMtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;

    std::string body;
    auto put = [&body](const auto& items) {
        body.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(items[0]));
    };
    // The same order in which TownTable::check steps through the tables, with the pool last.
    put(w.towns);
    put(w.nodes);
    put(w.tokens);
    put(w.probes);
    body += w.pool.bytes;
    // The header stays outside the checksum, which is itself one of its fields.
    header.checksum = checksum(reinterpret_cast<const unsigned char*>(body.data()), body.size());

    // Written whole, then put in place: a build that stops midway leaves no half index.
    const std::string part = std::string(argv[1]) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(body.data(), std::streamsize(body.size()));
        if (!out) die("cannot write " + part);
    }
    // The part file lies in the same folder, so the rename stays within one file system and
    // replaces an older index in one step.
    if (std::rename(part.c_str(), argv[1]) != 0) die(std::string("cannot write ") + argv[1]);
    std::printf("vesk-maps-towns: %u towns, %u word lists, %u probes, %zu bytes%s\n", header.towns, header.nodes,
                header.probes, sizeof header + body.size(),
                w.pastTheEnd ? (", " + std::to_string(w.pastTheEnd) + " restarts past a name's end").c_str() : "");
    return 0;
}
