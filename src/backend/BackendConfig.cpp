#include "backend/BackendConfig.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/net/HttpUrl.h"
#include "engine/net/Json.h"

namespace {

// Letters, digits and '-', at most 63: a title id becomes a host name label for hosted titles.
bool ValidTitleId(const std::string& id) {
    return !id.empty() && id.size() <= 63 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

engine::Error Invalid(std::string message) {
    return {engine::ErrorCode::InvalidArgument, std::move(message)};
}

// Nothing when the settings are acceptable, else why not.
std::optional<std::string> Problem(const BackendConfig& config) {
    if (!config.serverUrl.empty() && !engine::HttpUrl::Parse(config.serverUrl)) {
        return "--server needs an http:// or https:// address, such as https://example.org:8443 (got \"" +
               config.serverUrl + "\")";
    }
    if (!config.titleId.empty() && !ValidTitleId(config.titleId)) {
        return "--title needs a title id of letters, digits and '-' (got \"" + config.titleId + "\")";
    }
    return std::nullopt;
}

}  // namespace

std::string BackendConfig::Endpoint() const {
    if (!serverUrl.empty()) return serverUrl;
    if (!titleId.empty()) return PlayFabSettings::HostedEndpoint(titleId);
    return {};
}

PlayFabSettings BackendConfig::ToSettings() const {
    PlayFabSettings settings;
    settings.titleId = EffectiveTitleId();
    settings.endpoint = Endpoint();
    settings.http.caCertFile = caCertFile;
    return settings;
}

engine::Result<BackendConfig> BackendConfig::FromArgs(const std::vector<std::string>& args,
                                                      const BackendConfig& base) {
    BackendConfig config = base;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        for (const char* option : {"--server", "--title"}) {
            const std::string name = option;
            std::optional<std::string> value;
            if (arg == name) {
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                    return Invalid(name + " needs a value");
                value = args[++i];
            } else if (arg.rfind(name + "=", 0) == 0) {
                value = arg.substr(name.size() + 1);
            }
            if (!value) continue;
            if (value->empty()) return Invalid(name + " needs a value");
            (name == "--server" ? config.serverUrl : config.titleId) = *value;
            break;
        }
    }
    if (auto problem = Problem(config)) return Invalid(*problem);
    return config;
}

engine::Result<BackendConfig> BackendConfig::FromFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return BackendConfig{};
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<nlohmann::json> doc = engine::Json::ParseObject(text.str());
    if (!in || !doc) {
        return engine::Error{engine::ErrorCode::Unreadable,
                             "the backend config file " + file.string() + " is not a JSON object"};
    }
    BackendConfig config;
    for (auto [key, field] : {std::pair{"server", &config.serverUrl}, std::pair{"title", &config.titleId},
                              std::pair{"caCertFile", &config.caCertFile}}) {
        const nlohmann::json* value = engine::Json::Find(*doc, key);
        if (!value) continue;
        if (!value->is_string()) {
            return Invalid(std::string("the backend config file ") + file.string() + ": \"" + key +
                           "\" must be a text");
        }
        *field = value->get<std::string>();
    }
    if (auto problem = Problem(config))
        return Invalid("the backend config file " + file.string() + ": " + *problem);
    return config;
}

engine::Result<BackendConfig> BackendConfig::Load(const std::vector<std::string>& args,
                                                  const std::filesystem::path& file) {
    engine::Result<BackendConfig> fromFile = FromFile(file);
    if (!fromFile) return fromFile;
    return FromArgs(args, *fromFile);
}
