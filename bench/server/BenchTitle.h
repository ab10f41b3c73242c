// The title the purchase and HTTP benchmarks seed: the demo title plus a repeatable one-gem item
// ("bench_token") sold in its own store ("bench_store"), so that a player can buy without end.
#pragma once

#include <filesystem>
#include <string>

namespace riffline::bench {

// Writes the title folder into `dir` (made when missing) and returns its path.
std::string WriteBenchTitle(const std::filesystem::path& dir);

}  // namespace riffline::bench
