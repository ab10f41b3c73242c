#include "server/api/Fields.h"

#include "server/api/ApiError.h"

namespace riffline::server::fields {

void Invalid(const std::string& name, const std::string& message) {
    throw ApiError(ErrorCode::INVALID_PARAMS, "Invalid input parameters", {{name, {message}}});
}

namespace {
const json* Find(const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return nullptr;
    return &*it;
}
}  // namespace

std::string RequireString(const json& body, const char* name) {
    auto value = OptionalString(body, name);
    if (!value) Invalid(name, std::string("The ") + name + " field is required.");
    return *value;
}

std::optional<std::string> OptionalString(const json& body, const char* name) {
    const json* v = Find(body, name);
    if (!v) return std::nullopt;
    if (!v->is_string()) Invalid(name, std::string("The ") + name + " field must be a string.");
    return v->get<std::string>();
}

std::optional<bool> OptionalBool(const json& body, const char* name) {
    const json* v = Find(body, name);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) Invalid(name, std::string("The ") + name + " field must be a boolean.");
    return v->get<bool>();
}

std::int64_t RequireInt(const json& body, const char* name, std::int64_t min, std::int64_t max) {
    auto value = OptionalInt(body, name, min, max);
    if (!value) Invalid(name, std::string("The ") + name + " field is required.");
    return *value;
}

std::optional<std::int64_t> OptionalInt(const json& body, const char* name, std::int64_t min, std::int64_t max) {
    const json* v = Find(body, name);
    if (!v) return std::nullopt;
    std::int64_t out = 0;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            Invalid(name, std::string("The ") + name + " field is out of range.");
        }
        out = v->get<std::int64_t>();
    } else if (v->is_number_float()) {
        const double d = v->get<double>();
        if (d != static_cast<double>(static_cast<std::int64_t>(d)) || d < -9.2e18 || d > 9.2e18) {
            Invalid(name, std::string("The ") + name + " field must be an integer.");
        }
        out = static_cast<std::int64_t>(d);
    } else {
        Invalid(name, std::string("The ") + name + " field must be an integer.");
    }
    if (out < min || out > max) {
        Invalid(name, std::string("The ") + name + " field must be between " + std::to_string(min) + " and " +
                          std::to_string(max) + ".");
    }
    return out;
}

std::optional<std::vector<std::string>> OptionalStringList(const json& body, const char* name) {
    const json* v = Find(body, name);
    if (!v) return std::nullopt;
    if (!v->is_array()) Invalid(name, std::string("The ") + name + " field must be a list of strings.");
    std::vector<std::string> out;
    for (const json& item : *v) {
        if (!item.is_string()) Invalid(name, std::string("The ") + name + " field must be a list of strings.");
        out.push_back(item.get<std::string>());
    }
    return out;
}

const json* OptionalObject(const json& body, const char* name) {
    const json* v = Find(body, name);
    if (v && !v->is_object()) Invalid(name, std::string("The ") + name + " field must be an object.");
    return v;
}

}  // namespace riffline::server::fields
