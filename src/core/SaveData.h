// The game's one save store and its credential file, reached directly by every part of the game.
// The application opens them in its data folder at start; tests open them in a temporary folder.
#pragma once

#include <filesystem>

#include "engine/save/CredentialStore.h"
#include "engine/save/SaveStore.h"

class SaveData {
public:
    // Opens (lazily creates) "save.db" and "credentials" in `dataFolder`.
    static void Open(const std::filesystem::path& dataFolder);
    static void Close();
    static bool IsOpen();
    static engine::SaveStore& Store();
    static engine::CredentialStore& Credentials();
    // Deletes the save file and the credentials: every key reads as absent afterwards.
    static void DeleteAll();
};
