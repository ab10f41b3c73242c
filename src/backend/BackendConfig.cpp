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

bool Validate(const BackendConfig& config, std::string& error) {
    if (!config.serverUrl.empty() && !engine::HttpUrl::Parse(config.serverUrl)) {
        error = "--server needs an http:// or https:// address, such as https://example.org:8443 (got \"" +
                config.serverUrl + "\")";
        return false;
    }
    if (!config.titleId.empty() && !ValidTitleId(config.titleId)) {
        error = "--title needs a title id of letters, digits and '-' (got \"" + config.titleId + "\")";
        return false;
    }
    return true;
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

std::optional<BackendConfig> BackendConfig::FromArgs(const std::vector<std::string>& args, std::string& error,
                                                     const BackendConfig& base) {
    BackendConfig config = base;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        for (const char* option : {"--server", "--title"}) {
            const std::string name = option;
            std::optional<std::string> value;
            if (arg == name) {
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                    error = name + " needs a value";
                    return std::nullopt;
                }
                value = args[++i];
            } else if (arg.rfind(name + "=", 0) == 0) {
                value = arg.substr(name.size() + 1);
            }
            if (!value) continue;
            if (value->empty()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            (name == "--server" ? config.serverUrl : config.titleId) = *value;
            break;
        }
    }
    if (!Validate(config, error)) return std::nullopt;
    return config;
}

std::optional<BackendConfig> BackendConfig::FromFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return BackendConfig{};
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<nlohmann::json> doc = engine::Json::ParseObject(text.str());
    if (!in || !doc) {
        error = "the backend config file " + file.string() + " is not a JSON object";
        return std::nullopt;
    }
    BackendConfig config;
    for (auto [key, field] : {std::pair{"server", &config.serverUrl}, std::pair{"title", &config.titleId},
                              std::pair{"caCertFile", &config.caCertFile}}) {
        const nlohmann::json* value = engine::Json::Find(*doc, key);
        if (!value) continue;
        if (!value->is_string()) {
            error =
                std::string("the backend config file ") + file.string() + ": \"" + key + "\" must be a text";
            return std::nullopt;
        }
        *field = value->get<std::string>();
    }
    std::string why;
    if (!Validate(config, why)) {
        error = "the backend config file " + file.string() + ": " + why;
        return std::nullopt;
    }
    return config;
}

std::optional<BackendConfig> BackendConfig::Load(const std::vector<std::string>& args,
                                                 const std::filesystem::path& file, std::string& error) {
    std::optional<BackendConfig> fromFile = FromFile(file, error);
    if (!fromFile) return std::nullopt;
    return FromArgs(args, error, *fromFile);
}
