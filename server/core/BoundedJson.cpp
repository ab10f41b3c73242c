#include "server/core/BoundedJson.h"

namespace riffline::server {

namespace {

struct TooDeep {};

}  // namespace

nlohmann::json ParseBoundedJson(std::string_view text, int maxDepth) {
    using nlohmann::json;
    // The callback sees how many containers enclose the one that starts; throwing ends the parse there,
    // before anything deeper is read.
    const json::parser_callback_t limitDepth = [maxDepth](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), limitDepth, false);
    } catch (const TooDeep&) {
        return json(json::value_t::discarded);
    }
}

}  // namespace riffline::server
