#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The towns index file mapped and read without Qt or the place library, so the tool can
// answer from it before loading either. TownIndex is its face for the rest of the tool.
class TownTable {
public:
    // A town a query matched; the texts live as long as the table.
    struct Match {
        const char* name;
        const char* address;  // "state, country", or null
        double latitude;
        double longitude;
        double weight;
    };

    // The index at `path`, or nothing with the reason when it is missing, damaged or
    // made from another version of the library.
    static std::unique_ptr<TownTable> open(const std::string& path, std::string* why);
    // VESK_MAPS_TOWNS when set; else share/vesk-maps/towns.index beside the program (a
    // build tree) or one folder up from it (an installed tree). `programDir` is absolute.
    static std::string defaultPath(const std::string& programDir);

    ~TownTable();
    TownTable(const TownTable&) = delete;
    TownTable& operator=(const TownTable&) = delete;

    // Whether the library would name towns here as the index does: no translation of
    // the place names in effect, and words turned to ASCII the same way.
    bool fitsHere(std::string* why) const;
    int size() const;
    // The towns matching the query (UTF-8) as the library ranks them, with its weights.
    std::vector<Match> weighed(const char* query) const;

private:
    TownTable() = default;
    bool check(std::string* why);
    const char* text(std::uint32_t offset) const;
    double match(char** words, const size_t* lengths, int count, std::uint32_t node, bool* allPrefix) const;

    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
