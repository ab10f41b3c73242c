#include "engine/save/SaveStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/save/SyncFolder.h"

namespace engine {
namespace {

// Kept as text in the file so that a person looking into it with the sqlite3 shell can read it.
constexpr const char* TYPE_NAMES[] = {
#define ENGINE_SAVE_VALUE_TYPE_NAME(member, name) name,
    ENGINE_SAVE_VALUE_TYPES(ENGINE_SAVE_VALUE_TYPE_NAME)
#undef ENGINE_SAVE_VALUE_TYPE_NAME
};

const char* TypeName(SaveValueType type) {
    return TYPE_NAMES[static_cast<int>(type)];
}

std::optional<SaveValueType> TypeFromName(const unsigned char* name) {
    if (name == nullptr) return std::nullopt;
    for (int i = 0; i < static_cast<int>(std::size(TYPE_NAMES)); ++i)
        if (std::strcmp(reinterpret_cast<const char*>(name), TYPE_NAMES[i]) == 0)
            return static_cast<SaveValueType>(i);
    return std::nullopt;
}

// The SQLite storage class each of our types is kept in; anything else in the row is damage.
int StorageClass(SaveValueType type) {
    switch (type) {
        case SaveValueType::Bool:
        case SaveValueType::Int:
        case SaveValueType::Enum:
            return SQLITE_INTEGER;
        case SaveValueType::Float:
            return SQLITE_FLOAT;
        case SaveValueType::String:
        case SaveValueType::Record:
            return SQLITE_TEXT;
    }
    return SQLITE_NULL;
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// The schema: the key's bytes compare exactly (BINARY collation), and the value column has no declared
// type so that SQLite keeps each value in the storage class it was bound with.
constexpr const char* SCHEMA_SQL =
    "CREATE TABLE IF NOT EXISTS save_values ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value"
    ") WITHOUT ROWID";
constexpr const char* UPSERT_SQL =
    "INSERT OR REPLACE INTO save_values (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* SELECT_SQL = "SELECT type, value FROM save_values WHERE key = ?1";

// Another instance of the game holding a write lock briefly should delay a save, not lose it.
constexpr int BUSY_TIMEOUT_MS = 2000;

}  // namespace

void SaveStore::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SaveStore::SaveStore(std::filesystem::path saveFile) : file(std::move(saveFile)) {}

SaveStore::~SaveStore() {
    Close();
}

void SaveStore::SaveBool(std::string_view key, bool value) {
    SaveInteger(key, SaveValueType::Bool, value ? 1 : 0);
}

void SaveStore::SaveInt(std::string_view key, int32_t value) {
    SaveInteger(key, SaveValueType::Int, value);
}

void SaveStore::SaveFloat(std::string_view key, float value) {
    SaveReal(key, static_cast<double>(value));
}

void SaveStore::SaveString(std::string_view key, std::string_view value) {
    SaveText(key, SaveValueType::String, value);
}

bool SaveStore::LoadBool(std::string_view key, bool defaultValue) const {
    std::optional<int64_t> stored = LoadInteger(key, SaveValueType::Bool);
    return stored ? *stored != 0 : defaultValue;
}

int32_t SaveStore::LoadInt(std::string_view key, int32_t defaultValue) const {
    std::optional<int64_t> stored = LoadInteger(key, SaveValueType::Int);
    if (!stored) return defaultValue;
    if (!std::in_range<int32_t>(*stored)) {
        WarnOnce(key, "holds an integer out of the 32-bit range; answering the default");
        return defaultValue;
    }
    return static_cast<int32_t>(*stored);
}

float SaveStore::LoadFloat(std::string_view key, float defaultValue) const {
    switch (Find(key, SaveValueType::Float)) {
        case Lookup::Absent:
        case Lookup::OtherType:
            return defaultValue;
        case Lookup::Found:
            break;
    }
    // SQLite keeps a bound NaN as NULL, and Find lets NULL through for floats for that reason.
    float value = sqlite3_column_type(selectStatement.get(), 1) == SQLITE_NULL
                      ? std::numeric_limits<float>::quiet_NaN()
                      : static_cast<float>(sqlite3_column_double(selectStatement.get(), 1));
    FinishLookup();
    return value;
}

std::string SaveStore::LoadString(std::string_view key, std::string_view defaultValue) const {
    std::optional<std::string> stored = LoadText(key, SaveValueType::String);
    return stored ? std::move(*stored) : std::string(defaultValue);
}

bool SaveStore::HasKey(std::string_view key) const {
    if (!Open(false)) return false;
    sqlite3_stmt* select = selectStatement.get();
    sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int result = sqlite3_step(select);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        Log::Error("Save store: could not look up key " + Quoted(key) + ": " + sqlite3_errmsg(db));
    FinishLookup();
    return result == SQLITE_ROW;
}

void SaveStore::DeleteFile() {
    Close();
    bool removedAny = false;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code error;
        std::filesystem::path companion = WithSuffix(file, suffix);
        if (std::filesystem::remove(companion, error)) removedAny = true;
        if (error) Log::Error("Save store: could not remove " + companion.string() + ": " + error.message());
    }
    // A logout that a power loss undoes would bring the old player back.
    if (removedAny && !SyncFolder(file.parent_path()))
        Log::Warning("Save store: could not sync the folder of " + file.string() + " after removing it");
    warnedKeys.clear();
    Log::Info("Save store: deleted " + file.string());
}

void SaveStore::SaveInteger(std::string_view key, SaveValueType type, int64_t value) {
    if (!Open(true)) return;
    sqlite3_bind_int64(upsertStatement.get(), 3, value);
    SaveBound(key, type);
}

void SaveStore::SaveReal(std::string_view key, double value) {
    if (!Open(true)) return;
    sqlite3_bind_double(upsertStatement.get(), 3, value);
    SaveBound(key, SaveValueType::Float);
}

void SaveStore::SaveText(std::string_view key, SaveValueType type, std::string_view text) {
    if (!Open(true)) return;
    // An empty view may have a null data pointer, which SQLite would bind as NULL instead of "".
    sqlite3_bind_text(upsertStatement.get(), 3, text.empty() ? "" : text.data(),
                      static_cast<int>(text.size()), SQLITE_STATIC);
    SaveBound(key, type);
}

void SaveStore::SaveBound(std::string_view key, SaveValueType type) {
    sqlite3_stmt* upsert = upsertStatement.get();
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, TypeName(type), -1, SQLITE_STATIC);
    // One statement in autocommit mode is one transaction: with synchronous=FULL the WAL is synced
    // before sqlite3_step returns, which is what makes the save durable on return.
    int result = sqlite3_step(upsert);
    if (result != SQLITE_DONE)
        Log::Error("Save store: could not save key " + Quoted(key) + ": " + sqlite3_errmsg(db));
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
}

SaveStore::Lookup SaveStore::Find(std::string_view key, SaveValueType wanted) const {
    if (!Open(false)) return Lookup::Absent;
    sqlite3_stmt* select = selectStatement.get();
    sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int result = sqlite3_step(select);
    if (result != SQLITE_ROW) {
        if (result != SQLITE_DONE)
            Log::Error("Save store: could not load key " + Quoted(key) + ": " + sqlite3_errmsg(db));
        FinishLookup();
        return Lookup::Absent;
    }
    std::optional<SaveValueType> stored = TypeFromName(sqlite3_column_text(select, 0));
    int storageClass = sqlite3_column_type(select, 1);
    if (stored == wanted && (storageClass == StorageClass(wanted) ||
                             (wanted == SaveValueType::Float && storageClass == SQLITE_NULL)))
        return Lookup::Found;
    if (!stored) {
        WarnOnce(key, "holds a value of an unknown type; answering the default");
    } else if (*stored != wanted) {
        WarnOnce(key, std::string("holds a ") + TypeName(*stored) + " value, read as " + TypeName(wanted) +
                          "; answering the default");
    } else {
        WarnOnce(key, std::string("holds a damaged ") + TypeName(wanted) + " value; answering the default");
    }
    FinishLookup();
    return Lookup::OtherType;
}

void SaveStore::FinishLookup() const {
    sqlite3_reset(selectStatement.get());
    sqlite3_clear_bindings(selectStatement.get());
}

std::optional<int64_t> SaveStore::LoadInteger(std::string_view key, SaveValueType type) const {
    if (Find(key, type) != Lookup::Found) return std::nullopt;
    int64_t value = sqlite3_column_int64(selectStatement.get(), 1);
    FinishLookup();
    return value;
}

std::optional<std::string> SaveStore::LoadText(std::string_view key, SaveValueType type) const {
    if (Find(key, type) != Lookup::Found) return std::nullopt;
    sqlite3_stmt* select = selectStatement.get();
    const unsigned char* text = sqlite3_column_text(select, 1);
    // Bytes are read after the text pointer, as SQLite asks, so that both describe the same form.
    int bytes = sqlite3_column_bytes(select, 1);
    std::string value(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    FinishLookup();
    return value;
}

std::string SaveStore::LoadRecordTextOrThrow(std::string_view key) const {
    switch (Find(key, SaveValueType::Record)) {
        case Lookup::Absent:
            throw SaveKeyMissing(key, "the key is absent");
        case Lookup::OtherType:
            throw SaveKeyMissing(key, "the key holds another type of value");
        case Lookup::Found:
            break;
    }
    sqlite3_stmt* select = selectStatement.get();
    const unsigned char* text = sqlite3_column_text(select, 1);
    int bytes = sqlite3_column_bytes(select, 1);
    std::string value(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    FinishLookup();
    return value;
}

void SaveStore::WarnOnce(std::string_view key, std::string_view message) const {
    // Menus read the same keys every frame: one line per key is enough to find the faulty reader.
    if (!warnedKeys.emplace(key).second) return;
    Log::Warning("Save store: key " + Quoted(key) + " " + std::string(message));
}

bool SaveStore::Open(bool create) const {
    if (db != nullptr) return true;
    std::error_code error;
    if (!create && !std::filesystem::exists(file, error)) return false;
    if (create && file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            if (!openErrorLogged)
                Log::Error("Save store: could not create the folder of " + file.string() + ": " +
                           error.message());
            openErrorLogged = true;
            return false;
        }
    }
    // A damaged file is set aside once and a fresh one made, rather than failing every save forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        int result = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (result == SQLITE_OK && Configure()) {
            openErrorLogged = false;
            return true;
        }
        int code = db != nullptr ? sqlite3_errcode(db) : result;
        std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        Close();
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
            Log::Error("Save store: " + file.string() + " is unreadable (" + message +
                       "); starting a new one");
            SetAsideUnreadableFile();
            if (!create) return false;
            continue;
        }
        if (!openErrorLogged) Log::Error("Save store: could not open " + file.string() + ": " + message);
        openErrorLogged = true;
        return false;
    }
    return false;
}

bool SaveStore::Configure() const {
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // journal_mode answers a row with the mode in force: it stays "delete" where WAL cannot work
    // (no shared memory on the file system), and the store is still durable there, only slower.
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &mode, nullptr) != SQLITE_OK) return false;
    int result = sqlite3_step(mode);
    if (result == SQLITE_ROW) {
        const unsigned char* modeName = sqlite3_column_text(mode, 0);
        if (modeName == nullptr || std::strcmp(reinterpret_cast<const char*>(modeName), "wal") != 0)
            Log::Warning("Save store: WAL is not available for " + file.string() +
                         "; using the rollback journal");
    }
    sqlite3_finalize(mode);
    if (result != SQLITE_ROW) return false;
    if (sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (sqlite3_exec(db, SCHEMA_SQL, nullptr, nullptr, nullptr) != SQLITE_OK) return false;

    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v3(db, UPSERT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK)
        return false;
    upsertStatement.reset(upsert);
    if (sqlite3_prepare_v3(db, SELECT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr) != SQLITE_OK)
        return false;
    selectStatement.reset(select);
    return true;
}

void SaveStore::Close() const {
    upsertStatement.reset();
    selectStatement.reset();
    if (db != nullptr) {
        // With every statement finalized this closes now; the last connection also checkpoints the WAL.
        if (sqlite3_close_v2(db) != SQLITE_OK)
            Log::Error("Save store: could not close " + file.string() + ": " + sqlite3_errmsg(db));
        db = nullptr;
    }
}

void SaveStore::SetAsideUnreadableFile() const {
    std::error_code error;
    std::filesystem::rename(file, WithSuffix(file, ".unreadable"), error);
    if (error) Log::Error("Save store: could not set aside " + file.string() + ": " + error.message());
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        std::filesystem::remove(WithSuffix(file, suffix), error);
}

}  // namespace engine
