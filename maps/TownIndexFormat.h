#pragma once
// The layout of the towns index file, shared by the program that writes it at build
// time and the reader in the tool. Native byte order: the file is made on the machine
// (or for the package) that reads it.
#include <cstdint>
#include <cstring>

namespace TownIndexFormat {

inline constexpr char magic[8] = {'V', 'K', 'T', 'O', 'W', 'N', 'S', '2'};
inline constexpr std::uint32_t none = 0xffffffffu;

struct Header {
    char magic[8];
    std::uint32_t towns;
    std::uint32_t nodes;
    std::uint32_t tokens;
    std::uint32_t probes;
    std::uint32_t poolBytes;
    // The characters names hold beyond ASCII, one per word, and their ASCII forms as
    // the index was made: the reader checks them against its own locale.
    std::uint32_t foreignChars;
    std::uint32_t foreignAscii;
    // Pool offset of the place library's file as the loader found it: the tool checks
    // it without loading the library.
    std::uint32_t libraryPath;
    // That file when the index was made: a newer library, a new index.
    std::uint64_t librarySize;
    std::int64_t libraryMtimeNs;
    // Of everything after the header.
    std::uint64_t checksum;
};

// One town, in the library's order.
struct Town {
    double latitude;
    double longitude;
    std::uint32_t population;
    std::uint32_t name;     // pool offset of the English name
    std::uint32_t address;  // "state, country" as printed, or `none`
    std::uint32_t node;     // the name's words
};

// The folded words of a name from some byte offset on. The library, on a word that does
// not match, starts over that word's length into the name: `next` is where that lands.
struct Node {
    std::uint32_t firstToken;
    std::uint32_t count;
};

struct Token {
    std::uint32_t folded;  // pool offset
    std::uint32_t length;  // bytes of the folded word
    std::uint32_t ascii;   // pool offset of its ASCII form, or `none` when it is ASCII
    std::uint32_t next;    // a node, or `none` past the name's end
};

// A name a translation renames: seen translated at run time, the index's English
// names are not the ones the library would give.
struct Probe {
    std::uint32_t msgid;
    std::uint32_t msgstr;
};

inline std::uint64_t checksum(const unsigned char* data, std::uint64_t size)
{
    // Eight bytes a step: the whole file is checked on every run.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ size;
    std::uint64_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace TownIndexFormat
