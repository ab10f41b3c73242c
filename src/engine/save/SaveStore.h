// The device's save store: typed values under exact, case-sensitive keys in one SQLite file (WAL mode).
// Every Save* is durable when it returns (a kill right after it loses nothing, a crash during it never
// corrupts the file); every Load* but one takes the default to answer when the key is absent.
// The application owns one instance and uses it from the main thread only: it has no locking of its own.
//
// Value types: bool, int32, float, text, any enumeration (SaveEnum/LoadEnum keep its integer value) and
// records (SaveRecord/LoadRecord). A record type T is any default-constructible type that nlohmann::json
// converts both ways: free functions to_json(nlohmann::json&, const T&) and from_json(const nlohmann::json&,
// T&) found by argument-dependent lookup (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE writes both). It is kept as
// JSON text.
//
// Each value is kept with its type. Reading a key with another type than it was saved with answers the
// default (LoadRecord without default throws SaveKeyMissing instead) and logs one warning per key; it never
// changes what is stored. Saving never reports a failure to the caller: it is logged as an error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "engine/app/Log.h"
#include "engine/save/SaveKeyMissing.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The type kept beside each stored value, X(member, name in the file): the one list the enumeration and
// the names written into the file are made from.
#define ENGINE_SAVE_VALUE_TYPES(X) \
    X(Bool, "bool")                \
    X(Int, "int")                  \
    X(Float, "float")              \
    X(String, "string")            \
    X(Enum, "enum")                \
    X(Record, "record")

enum class SaveValueType {
#define ENGINE_SAVE_VALUE_TYPE_MEMBER(member, name) member,
    ENGINE_SAVE_VALUE_TYPES(ENGINE_SAVE_VALUE_TYPE_MEMBER)
#undef ENGINE_SAVE_VALUE_TYPE_MEMBER
};

// A type that SaveEnum/LoadEnum accept: any enumeration, kept as its integer value.
template <typename E>
concept SaveEnumType = std::is_enum_v<E>;

// A type that SaveRecord/LoadRecord accept: see the header comment.
template <typename T>
concept SaveRecordType = std::is_default_constructible_v<T> &&
    std::is_constructible_v<nlohmann::json, const T&> && requires(const nlohmann::json& json) {
    json.template get<T>();
};

class SaveStore {
public:
    // Opens nothing yet: the first save creates the file and its folders; loads from a missing file
    // answer their defaults without creating it.
    explicit SaveStore(std::filesystem::path file);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // Each replaces any value (of any type) under the key and is durable on return.
    void SaveBool(std::string_view key, bool value);
    void SaveInt(std::string_view key, int32_t value);
    void SaveFloat(std::string_view key, float value);
    void SaveString(std::string_view key, std::string_view value);
    template <SaveEnumType E>
    void SaveEnum(std::string_view key, E value);
    template <SaveRecordType T>
    void SaveRecord(std::string_view key, const T& record);

    // The saved value, or defaultValue when the key is absent or holds another type.
    bool LoadBool(std::string_view key, bool defaultValue) const;
    int32_t LoadInt(std::string_view key, int32_t defaultValue) const;
    float LoadFloat(std::string_view key, float defaultValue) const;
    std::string LoadString(std::string_view key, std::string_view defaultValue) const;
    // The caller checks that the answer is one of E's members: the store keeps any integer.
    template <SaveEnumType E>
    E LoadEnum(std::string_view key, E defaultValue) const;
    // Also answers defaultValue when the stored JSON no longer converts to T.
    template <SaveRecordType T>
    T LoadRecord(std::string_view key, const T& defaultValue) const;
    // The saved record; throws SaveKeyMissing when the key is absent, holds another type or cannot be read.
    template <SaveRecordType T>
    T LoadRecord(std::string_view key) const;

    // True when the key holds a value of any type.
    bool HasKey(std::string_view key) const;

    // Closes and removes the whole save file (with its -wal and -shm companions): every key is absent
    // afterwards, and the next save creates a new file.
    void DeleteFile();

    const std::filesystem::path& Path() const { return file; }

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    // What a lookup found: nothing, a value of another type, or the value itself left in the select
    // statement's row (read it, then call FinishLookup).
    enum class Lookup { Absent, OtherType, Found };

    void SaveInteger(std::string_view key, SaveValueType type, int64_t value);
    void SaveReal(std::string_view key, double value);
    void SaveText(std::string_view key, SaveValueType type, std::string_view text);
    void SaveBound(std::string_view key, SaveValueType type);

    Lookup Find(std::string_view key, SaveValueType wanted) const;
    void FinishLookup() const;
    std::optional<int64_t> LoadInteger(std::string_view key, SaveValueType type) const;
    std::optional<std::string> LoadText(std::string_view key, SaveValueType type) const;
    std::string LoadRecordTextOrThrow(std::string_view key) const;
    void WarnOnce(std::string_view key, std::string_view message) const;

    // Opens the file when it is not open yet; without create, a missing file stays missing (false).
    bool Open(bool create) const;
    bool Configure() const;
    void Close() const;
    void SetAsideUnreadableFile() const;

    std::filesystem::path file;
    // Lazily opened: loads are const to the game but open the file and cache statements.
    mutable sqlite3* db = nullptr;
    mutable Statement upsertStatement;
    mutable Statement selectStatement;
    mutable std::unordered_set<std::string> warnedKeys;
    mutable bool openErrorLogged = false;
};

template <SaveEnumType E>
void SaveStore::SaveEnum(std::string_view key, E value) {
    SaveInteger(key, SaveValueType::Enum,
                static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value)));
}

template <SaveEnumType E>
E SaveStore::LoadEnum(std::string_view key, E defaultValue) const {
    using Underlying = std::underlying_type_t<E>;
    std::optional<int64_t> stored = LoadInteger(key, SaveValueType::Enum);
    if (!stored) return defaultValue;
    if constexpr (std::is_unsigned_v<Underlying> && sizeof(Underlying) == sizeof(int64_t)) {
        // SaveEnum kept the bit pattern of a value above INT64_MAX.
        return static_cast<E>(static_cast<Underlying>(*stored));
    } else {
        if (!std::in_range<Underlying>(*stored)) {
            WarnOnce(key, "holds an enumeration value out of its type's range; answering the default");
            return defaultValue;
        }
        return static_cast<E>(static_cast<Underlying>(*stored));
    }
}

template <SaveRecordType T>
void SaveStore::SaveRecord(std::string_view key, const T& record) {
    std::string text;
    try {
        text = nlohmann::json(record).dump();
    } catch (const nlohmann::json::exception& error) {
        // Typically text that is not UTF-8 inside the record: nothing sensible can be kept.
        Log::Error("Save store: could not save the record under key \"" + std::string(key) +
                   "\": " + error.what());
        return;
    }
    SaveText(key, SaveValueType::Record, text);
}

template <SaveRecordType T>
T SaveStore::LoadRecord(std::string_view key, const T& defaultValue) const {
    std::optional<std::string> text = LoadText(key, SaveValueType::Record);
    if (!text) return defaultValue;
    try {
        return nlohmann::json::parse(*text).template get<T>();
    } catch (const nlohmann::json::exception& error) {
        WarnOnce(key, std::string("holds a record that cannot be read (") + error.what() +
                          "); answering the default");
        return defaultValue;
    }
}

template <SaveRecordType T>
T SaveStore::LoadRecord(std::string_view key) const {
    std::string text = LoadRecordTextOrThrow(key);
    try {
        return nlohmann::json::parse(text).template get<T>();
    } catch (const nlohmann::json::exception& error) {
        WarnOnce(key, std::string("holds a record that cannot be read (") + error.what() + ")");
        throw SaveKeyMissing(key, std::string("the stored record cannot be read: ") + error.what());
    }
}

}  // namespace engine
