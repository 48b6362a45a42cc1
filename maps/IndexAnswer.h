#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The offline answers the tool gives from its towns index alone, before loading Qt or
// the place library: the same line, byte for byte, as the whole tool prints. Anything
// it cannot answer so (the index missing, damaged or not fitting here, a text that is
// not UTF-8) it leaves to the whole tool, which says why in its log.
namespace IndexAnswer {

// `args` as the program got them (element 0 the program, element 1 the subcommand);
// `towns` the index file; `nowMs` the wall clock in milliseconds since the epoch.
// The line to print, its end included, or nothing.
std::optional<std::string> answer(const std::vector<std::string>& args, const std::string& towns,
                                  const std::function<std::int64_t()>& nowMs);

}  // namespace IndexAnswer
