// Which backend the game talks to, from the command line or a config file:
//   (nothing)                    the title service started inside the game (EmbeddedBackend)
//   --server URL [--title ID]    a title service at URL (title "RIFF" unless given)
//   --title ID                   a title hosted by PlayFab: https://ID.playfabapi.com
// The config file is JSON: {"server": "https://…", "title": "…", "caCertFile": "…"}, every key optional;
// the command line wins over it. Parsing never throws: a bad value answers an error with a message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backend/PlayFabSettings.h"
#include "engine/runtime/Result.h"

struct BackendConfig {
    static constexpr const char* DEFAULT_TITLE_ID = "RIFF";

    std::string serverUrl;   // empty: embedded, or hosted when titleId is given
    std::string titleId;     // empty: DEFAULT_TITLE_ID for a server or the embedded one
    std::string caCertFile;  // PEM file trusted for HTTPS instead of the system's roots

    bool UsesEmbeddedServer() const { return serverUrl.empty() && titleId.empty(); }
    std::string EffectiveTitleId() const { return titleId.empty() ? DEFAULT_TITLE_ID : titleId; }
    // The endpoint the client is pointed at; empty for the embedded server (known once it has started).
    std::string Endpoint() const;
    // Client settings for a remote server or hosted title (not for the embedded server).
    PlayFabSettings ToSettings() const;

    // Reads "--server URL", "--server=URL", "--title ID", "--title=ID" and ignores every other argument,
    // starting from `base` (for instance what a config file gave).
    static engine::Result<BackendConfig> FromArgs(const std::vector<std::string>& args,
                                                  const BackendConfig& base = {});
    // A missing file is the default configuration; an unreadable one is an error.
    static engine::Result<BackendConfig> FromFile(const std::filesystem::path& file);
    // The config file, then the command line over it.
    static engine::Result<BackendConfig> Load(const std::vector<std::string>& args,
                                              const std::filesystem::path& file);
};
