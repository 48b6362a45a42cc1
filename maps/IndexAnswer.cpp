/*
 * Answers the nearby and eta questions from a town index on disk, as one line of JSON, or as
 * nothing when that index cannot serve. The arguments are screened as text and then handed to
 * nearby or eta, which get their towns through one lazily opened Towns. Matches arrive in the
 * index's order, are ranked around a point where there is one, and are measured along the great
 * circle. eta resolves its start first, because the destination is looked up near it. An empty
 * optional means no answer from here, while a JSON error line is itself an answer.
 */
#include "IndexAnswer.h"

#include "Geo.h"
#include "JsonText.h"
#include "NumberText.h"
#include "Region.h"
#include "StraightLine.h"
#include "ToolTexts.h"
#include "TownTable.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

// MapsTool.cpp holds the same three values; changing one side alone could make the two paths
// answer differently.
constexpr double nearbyMetres = 15000;
constexpr double itemMetres = 50000;
constexpr size_t nearbyShown = 8;

// A town as the tool's answers use it.
struct Found {
    // Empty for a typed coordinate and for a town whose name is empty.
    std::optional<std::string> name;
    Coordinate coordinate;
    std::string address;
};

// The index, opened at the first question that needs it.
class Towns {
public:
    explicit Towns(const std::string& path) : m_path(path) {}

    // Nothing when the index cannot answer here.
    const TownTable* table()
    {
        if (!m_tried) {
            // Marks the attempt, not the success, so later calls return the first outcome, null
            // included, without opening the file again.
            m_tried = true;
            std::string why;
            m_table = TownTable::open(m_path, &why);
            if (m_table && !m_table->fitsHere(&why)) m_table.reset();
        }
        // Towns keeps ownership, so the pointer is good only while this object lives.
        return m_table.get();
    }

private:
    std::string m_path;
    bool m_tried = false;
    std::unique_ptr<TownTable> m_table;
};

// Copies the matches into owned strings. An empty name becomes no name, which lets eta print the
// typed text instead, and a null address becomes an empty one.
std::vector<Found> matching(const TownTable& table, const std::string& query)
{
    std::vector<Found> towns;
    for (const TownTable::Match& m : table.weighed(query.c_str())) {
        Found town;
        if (*m.name) town.name = m.name;
        town.coordinate = {m.latitude, m.longitude};
        if (m.address) town.address = m.address;
        towns.push_back(std::move(town));
    }
    return towns;
}

// Towns inside the region first, nearest its centre first; the rest keep their order.
void rank(std::vector<Found>& towns, const Region& region)
{
    const auto firstOutside = std::stable_partition(towns.begin(), towns.end(),
                                                    [&](const Found& t) { return region.contains(t.coordinate); });
    // Sorts only the part before firstOutside; being stable, it leaves equally distant towns in
    // the index's order.
    std::stable_sort(towns.begin(), firstOutside, [&](const Found& a, const Found& b) {
        return Geo::distance(region.centre, a.coordinate) < Geo::distance(region.centre, b.coordinate);
    });
}

std::string errorLine(const std::string& message) { return "{\"error\":" + JsonText::string(message) + "}\n"; }

// Text that does not read as a number counts as 0, so a latitude of "x" asks about the equator.
double readOrZero(const std::string& text) { return NumberText::read(text).value_or(0); }

std::optional<std::string> nearby(const std::vector<std::string>& args, Towns& towns)
{
    const Coordinate point{readOrZero(args[3]), readOrZero(args[4])};
    // A point off the map has no distances: every number printed is a real one.
    if (std::abs(point.latitude) > 90) return errorLine(ToolTexts::latitudeRange);
    if (std::abs(point.longitude) > 180) return errorLine(ToolTexts::longitudeRange);
    // Asked for after the range checks, so a point off the map gets its error even when the index
    // cannot be used.
    const TownTable* table = towns.table();
    if (!table) return std::nullopt;
    std::vector<Found> found = matching(*table, args[2]);
    rank(found, Region{point, nearbyMetres, nearbyMetres});
    struct Row {
        double miles;
        // Points into found, which must not be resized or reordered while rows is in use.
        const Found* town;
    };
    std::vector<Row> rows;
    for (const Found& town : found) {
        if (!town.coordinate.onMap()) continue;
        const double miles = NumberText::miles(Geo::distance(point, town.coordinate));
        if (!std::isfinite(miles)) continue;
        rows.push_back({miles, &town});
    }
    // Miles are already rounded to a tenth, so towns at 3.12 and 3.14 miles tie at 3.1 and stay in
    // the order rank gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.miles < b.miles; });
    std::string line = "[";
    // The cut comes after the sort, so the nearest rows are kept; with no rows the line is an
    // empty array, not an error.
    for (size_t i = 0; i < rows.size() && i < nearbyShown; ++i) {
        const Found& t = *rows[i].town;
        if (i) line += ',';
        // The keys stand in alphabetical order because QJsonObject writes them so, and the whole
        // tool's line has to match.
        line += "{\"address\":" + JsonText::string(t.address) + ",\"lat\":" + JsonText::number(t.coordinate.latitude)
            + ",\"lon\":" + JsonText::number(t.coordinate.longitude) + ",\"miles\":" + JsonText::number(rows[i].miles)
            + ",\"name\":" + JsonText::string(t.name.value_or(std::string())) + ",\"phone\":\"\",\"url\":\"\"}";
    }
    return line + "]\n";
}

// A place text: "lat, lon" at once, else the first town the index finds (near a point
// when given). Nothing in the outer optional: the index cannot answer.
std::optional<std::optional<Found>> itemFor(const std::string& text, const std::optional<Coordinate>& near, Towns& towns)
{
    std::vector<double> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        size_t b = start, e = comma;
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        if (e > b) {
            while (b < e && blank(text[b])) ++b;
            while (e > b && blank(text[e - 1])) --e;
            // A piece that is not a number is passed over, so "Hall, 51.5, -0.1" still counts as a
            // coordinate.
            if (const auto n = NumberText::read(std::string_view(text).substr(b, e - b))) numbers.push_back(*n);
        }
        // For the last piece comma equals text.size(), so start moves past the end and the loop
        // stops.
        start = comma + 1;
    }
    // One number, or three, sends the whole text to the index instead. The range is not checked
    // here; eta does that with onMap.
    if (numbers.size() == 2) return std::optional<Found>(Found{std::nullopt, {numbers[0], numbers[1]}, {}});
    const TownTable* table = towns.table();
    if (!table) return std::nullopt;
    std::vector<Found> found = matching(*table, text);
    if (near) rank(found, Region{*near, itemMetres, itemMetres});
    // A filled outer optional around an empty one: the index works but has no such town.
    if (found.empty()) return std::optional<Found>();
    return std::optional<Found>(std::move(found.front()));
}

std::string isoUtc(std::int64_t ms)
{
    // Rounds down before the epoch too, where plain division would round towards zero: -1 ms gives
    // -((1 + 999) / 1000) = -1 second.
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const std::time_t t = std::time_t(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::optional<std::string> eta(const std::vector<std::string>& args, Towns& towns,
                               const std::function<std::int64_t()>& nowMs)
{
    const std::string& fromText = args[2];
    const std::string& toText = args[3];
    const std::string mode = args.size() > 4 ? args[4] : "drive";
    // An unknown mode is timed as driving, yet printed back as it was typed.
    const StraightLine::Way way = mode == "walk" ? StraightLine::Way::Walk
        : mode == "transit"                      ? StraightLine::Way::Transit
                                                 : StraightLine::Way::Drive;
    const auto from = itemFor(fromText, std::nullopt, towns);
    if (!from) return std::nullopt;
    if (!*from) return errorLine(ToolTexts::notFound + fromText);
    const auto to = itemFor(toText, (*from)->coordinate, towns);
    if (!to) return std::nullopt;
    if (!*to) return errorLine(ToolTexts::notFound + toText);
    const Coordinate a = (*from)->coordinate, b = (*to)->coordinate;
    if (!a.onMap() || !b.onMap()) return errorLine(ToolTexts::offTheMap);
    // Stretched once, before both uses, so the miles and the minutes describe the same length.
    const double metres = Geo::distance(a, b) * StraightLine::detourFactor;
    const double seconds = metres / StraightLine::speed(way);
    const std::int64_t arrival = nowMs() + std::int64_t(std::llround(seconds * 1000));
    // Alphabetical keys again. Minutes are cut, not rounded: 119 seconds prints 1.
    return "{\"arrive\":" + JsonText::string(isoUtc(arrival)) + ",\"from\":"
        + JsonText::string((*from)->name.value_or(fromText)) + ",\"miles\":" + JsonText::number(NumberText::miles(metres))
        + ",\"minutes\":" + std::to_string(std::int64_t(std::trunc(seconds / 60))) + ",\"mode\":" + JsonText::string(mode)
        + ",\"to\":" + JsonText::string((*to)->name.value_or(toText)) + "}\n";
}

}  // namespace

std::optional<std::string> IndexAnswer::answer(const std::vector<std::string>& args, const std::string& towns,
                                               const std::function<std::int64_t()>& nowMs)
{
    // Texts that are not UTF-8 the whole tool reads as Qt does.
    for (const std::string& arg : args)
        if (!g_utf8_validate(arg.data(), gssize(arg.size()), nullptr) || arg.find('\0') != std::string::npos)
            return std::nullopt;
    // Only stores the path; a usage error, or an eta between two typed coordinates, is answered
    // without opening the index.
    Towns index(towns);
    const std::string word = args.size() > 1 ? args[1] : std::string();
    if (word == "nearby" && args.size() >= 5) return nearby(args, index);
    if (word == "eta" && args.size() >= 4) return eta(args, index, nowMs);
    return errorLine(ToolTexts::usage);
}
