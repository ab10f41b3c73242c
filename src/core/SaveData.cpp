#include "core/SaveData.h"

#include <cassert>
#include <memory>

namespace {

std::unique_ptr<engine::SaveStore> store;
std::unique_ptr<engine::CredentialStore> credentials;

}  // namespace

void SaveData::Open(const std::filesystem::path& dataFolder) {
    store = std::make_unique<engine::SaveStore>(dataFolder / "save.db");
    credentials = std::make_unique<engine::CredentialStore>(dataFolder / "credentials");
}

void SaveData::Close() {
    store.reset();
    credentials.reset();
}

bool SaveData::IsOpen() { return store != nullptr; }

engine::SaveStore& SaveData::Store() {
    assert(store && "The save store is used before SaveData::Open.");
    return *store;
}

engine::CredentialStore& SaveData::Credentials() {
    assert(credentials && "The credential store is used before SaveData::Open.");
    return *credentials;
}

void SaveData::DeleteAll() {
    Store().DeleteFile();
    Credentials().DeleteAll();
}
