#include "server/cloud/Experience.h"

#include <algorithm>

#include "server/data/UserDataStore.h"

namespace riffline::server::experience {

std::int64_t LevelStart(std::int64_t level) { return 50 * level * (level - 1); }

std::int64_t LevelFor(std::int64_t exp) {
    std::int64_t level = 1;
    while (LevelStart(level + 1) <= exp) ++level;
    return level;
}

nlohmann::json LevelRecord(std::int64_t exp) {
    const std::int64_t level = LevelFor(exp);
    return {{"level", level},
            {"currentExp", exp},
            {"previousLevelExpMark", LevelStart(level)},
            {"nextLevelExpMark", LevelStart(level + 1)}};
}

std::int64_t ForResult(std::int64_t perfect, std::int64_t good, std::int64_t fair) {
    return 10 + 3 * perfect + 2 * good + fair;
}

nlohmann::json Grant(storage::Session& s, const std::string& playerId, std::int64_t amount) {
    std::int64_t exp = 0;
    if (auto record = userdata::Get(s, playerId, userdata::Kind::READ_ONLY, "level")) {
        auto parsed = nlohmann::json::parse(record->value, nullptr, false);
        if (parsed.is_object() && parsed.contains("currentExp") && parsed["currentExp"].is_number_integer()) {
            exp = parsed["currentExp"].get<std::int64_t>();
        }
    }
    exp = std::max<std::int64_t>(0, exp + amount);
    nlohmann::json level = LevelRecord(exp);
    userdata::Put(s, playerId, userdata::Kind::READ_ONLY, "level", level.dump(), "Public");
    return level;
}

}  // namespace riffline::server::experience
