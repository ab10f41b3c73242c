// The save store's contract: typed values under exact keys, defaults for absent keys, the record load that
// has no default, deletion of the whole file, and what happens when a key is read with the wrong type.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/save/SaveStore.h"
#include "engine/save/SaveTestSupport.h"

namespace engine {
namespace {

using savetest::TempFolder;
using savetest::TrackRecord;

enum class SignIn { NO_METHOD = 0, DEBUG = 1, DEVICE = 2, FACEBOOK = 3, GOOGLE = 4, APPLE = 5, STEAM = 6 };
enum class Small : int8_t { LOWEST = -128, HIGHEST = 127 };
enum class Wide : uint64_t { TOP = std::numeric_limits<uint64_t>::max() };
enum Plain { PLAIN_SEVEN = 7 };

class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    std::filesystem::path SaveFile() const { return folder / "save.db"; }

    static int LinesContaining(LogLevel level, const std::string& text) {
        int count = 0;
        for (const LogEntry& entry : Log::Captured())
            if (entry.level == level && entry.message.find(text) != std::string::npos) ++count;
        return count;
    }

    static std::string QueryText(const std::filesystem::path& file, const char* sql) {
        sqlite3* db = nullptr;
        std::string answer;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
                answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return answer;
    }

    TempFolder folder;
};

// One value of one type: how to save it and how to check that a load gives it back.
struct RoundTripCase {
    std::string name;
    std::function<void(SaveStore&, std::string_view)> save;
    std::function<void(const SaveStore&, std::string_view)> expect;
};

template <typename T, typename Save, typename Load>
RoundTripCase Case(std::string name, T value, Save save, Load load) {
    return {std::move(name), [=](SaveStore& store, std::string_view key) { save(store, key, value); },
            [=](const SaveStore& store, std::string_view key) { EXPECT_EQ(load(store, key), value); }};
}

RoundTripCase BoolCase(bool value) {
    return Case(
        std::string("bool ") + (value ? "true" : "false"), value,
        [](SaveStore& s, std::string_view k, bool v) { s.SaveBool(k, v); },
        [v = !value](const SaveStore& s, std::string_view k) { return s.LoadBool(k, v); });
}

RoundTripCase IntCase(int32_t value) {
    return Case(
        "int " + std::to_string(value), value,
        [](SaveStore& s, std::string_view k, int32_t v) { s.SaveInt(k, v); },
        [](const SaveStore& s, std::string_view k) { return s.LoadInt(k, 12345); });
}

// Compares bit patterns so that -0 and NaN count as kept only when kept exactly.
RoundTripCase FloatCase(std::string name, float value) {
    return {"float " + name, [value](SaveStore& s, std::string_view k) { s.SaveFloat(k, value); },
            [value](const SaveStore& s, std::string_view k) {
                float loaded = s.LoadFloat(k, 12345.0f);
                if (std::isnan(value)) {
                    EXPECT_TRUE(std::isnan(loaded));
                } else {
                    EXPECT_EQ(std::bit_cast<uint32_t>(loaded), std::bit_cast<uint32_t>(value)) << loaded;
                }
            }};
}

RoundTripCase StringCase(std::string name, std::string value) {
    return Case(
        "string " + name, value,
        [](SaveStore& s, std::string_view k, const std::string& v) { s.SaveString(k, v); },
        [](const SaveStore& s, std::string_view k) { return s.LoadString(k, "default"); });
}

template <typename E>
RoundTripCase EnumCase(std::string name, E value, E defaultValue) {
    return Case(
        "enum " + name, value, [](SaveStore& s, std::string_view k, E v) { s.SaveEnum(k, v); },
        [defaultValue](const SaveStore& s, std::string_view k) { return s.LoadEnum(k, defaultValue); });
}

RoundTripCase RecordCase(std::string name, TrackRecord value) {
    return {"record " + name, [value](SaveStore& s, std::string_view k) { s.SaveRecord(k, value); },
            [value](const SaveStore& s, std::string_view k) {
                EXPECT_EQ(s.LoadRecord<TrackRecord>(k), value);
                EXPECT_EQ(s.LoadRecord(k, TrackRecord{99, 99, true}), value);
            }};
}

std::vector<RoundTripCase> RoundTripCases() {
    return {
        BoolCase(true),
        BoolCase(false),
        IntCase(0),
        IntCase(-1),
        IntCase(std::numeric_limits<int32_t>::min()),
        IntCase(std::numeric_limits<int32_t>::max()),
        FloatCase("one", 1.0f),
        FloatCase("tenth", 0.1f),
        FloatCase("negative zero", -0.0f),
        FloatCase("smallest subnormal", std::numeric_limits<float>::denorm_min()),
        FloatCase("largest", std::numeric_limits<float>::max()),
        FloatCase("minus infinity", -std::numeric_limits<float>::infinity()),
        FloatCase("NaN", std::numeric_limits<float>::quiet_NaN()),
        StringCase("empty", ""),
        StringCase("JSON", R"({"score":812345,"grade":"SS","perfect":1021})"),
        StringCase("Cyrillic and Japanese", "Тяжёлый металл — ヘヴィメタル"),
        StringCase("with NUL bytes", std::string("a\0b\0", 4)),
        StringCase("long", std::string(200000, 'x')),
        EnumCase("sign-in method", SignIn::APPLE, SignIn::NO_METHOD),
        EnumCase("first member", SignIn::NO_METHOD, SignIn::DEVICE),
        EnumCase("negative 8-bit", Small::LOWEST, Small::HIGHEST),
        EnumCase("64-bit unsigned top", Wide::TOP, Wide{0}),
        EnumCase("unscoped", PLAIN_SEVEN, static_cast<Plain>(0)),
        RecordCase("fresh", TrackRecord{}),
        RecordCase("reset", TrackRecord{-1, -1, false}),
        RecordCase("priced and owned", TrackRecord{250, 500, true}),
    };
}

TEST_F(SaveStoreTest, EveryTypeRoundTripsInTheSameStoreAndAfterReopening) {
    std::vector<RoundTripCase> cases = RoundTripCases();
    {
        SaveStore store(SaveFile());
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            std::string key = "key_" + std::to_string(i);
            cases[i].save(store, key);
            cases[i].expect(store, key);
        }
    }
    SaveStore reopened(SaveFile());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name + " after reopening");
        cases[i].expect(reopened, "key_" + std::to_string(i));
    }
    EXPECT_EQ(LinesContaining(LogLevel::Warning, "Save store"), 0);
    EXPECT_EQ(LinesContaining(LogLevel::Error, "Save store"), 0);
}

TEST_F(SaveStoreTest, SavingReplacesTheValueWhateverItsType) {
    SaveStore store(SaveFile());
    store.SaveInt("RATE_US_COUNT", 1);
    store.SaveInt("RATE_US_COUNT", 2);
    EXPECT_EQ(store.LoadInt("RATE_US_COUNT", 0), 2);

    store.SaveString("stats_t1", "{}");
    store.SaveBool("stats_t1", true);
    EXPECT_TRUE(store.LoadBool("stats_t1", false));
    EXPECT_EQ(store.LoadString("stats_t1", "none"), "none");
}

TEST_F(SaveStoreTest, KeysAreExactAndCaseSensitive) {
    const std::vector<std::string> keys = {"Key",
                                           "key",
                                           "KEY",
                                           "key ",
                                           " key",
                                           "unlock_track",
                                           "unlock_Track",
                                           "Ключ",
                                           "ключ",
                                           "",
                                           std::string("k\0y", 3)};
    SaveStore store(SaveFile());
    for (size_t i = 0; i < keys.size(); ++i) store.SaveInt(keys[i], static_cast<int32_t>(i));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key [" + keys[i] + "]");
        EXPECT_TRUE(store.HasKey(keys[i]));
        EXPECT_EQ(store.LoadInt(keys[i], -1), static_cast<int32_t>(i));
    }
    for (const char* absent : {"kEy", "KEy", "key  ", "unlock_TRACK", "КЛЮЧ", "k"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(store.HasKey(absent));
        EXPECT_EQ(store.LoadInt(absent, -1), -1);
    }
}

TEST_F(SaveStoreTest, AbsentKeysAnswerTheDefaultWithoutCreatingTheFile) {
    SaveStore store(SaveFile());
    EXPECT_FALSE(store.HasKey("FIRST_INIT"));
    EXPECT_FALSE(store.LoadBool("FIRST_INIT", false));
    EXPECT_TRUE(store.LoadBool("FIRST_INIT", true));
    EXPECT_EQ(store.LoadInt("SETTING_FRAME_RATE", 1), 1);
    EXPECT_EQ(store.LoadFloat("SETTING_NOTE_SPEED", 3.0f), 3.0f);
    EXPECT_EQ(store.LoadString("stats_t1", "{}"), "{}");
    EXPECT_EQ(store.LoadEnum("LOGIN_METHOD", SignIn::DEVICE), SignIn::DEVICE);
    EXPECT_EQ(store.LoadRecord("unlock_t1", TrackRecord{-1, -1, false}), (TrackRecord{-1, -1, false}));
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));

    // Absent keys in an existing file answer the same.
    store.SaveInt("other", 1);
    EXPECT_EQ(store.LoadString("stats_t1", "{}"), "{}");
    EXPECT_EQ(store.LoadEnum("LOGIN_METHOD", SignIn::NO_METHOD), SignIn::NO_METHOD);
    EXPECT_EQ(LinesContaining(LogLevel::Warning, "Save store"), 0);
}

TEST_F(SaveStoreTest, RecordWithoutDefaultIsReturnedWhenSavedAndThrowsWhenAbsent) {
    SaveStore store(SaveFile());
    // A saved record equal to a fresh one is still a record: it must not be taken for a missing one.
    store.SaveRecord("unlock_fresh", TrackRecord{});
    EXPECT_EQ(store.LoadRecord<TrackRecord>("unlock_fresh"), TrackRecord{});

    try {
        (void)store.LoadRecord<TrackRecord>("unlock_never_saved");
        FAIL() << "an absent record must throw";
    } catch (const SaveKeyMissing& missing) {
        EXPECT_EQ(missing.Key(), "unlock_never_saved");
        EXPECT_NE(std::string(missing.what()).find("unlock_never_saved"), std::string::npos)
            << missing.what();
    }
    // Case matters here as everywhere.
    EXPECT_THROW((void)store.LoadRecord<TrackRecord>("UNLOCK_FRESH"), SaveKeyMissing);
    // Also catchable as a plain runtime error by callers that do not know the type.
    EXPECT_THROW((void)store.LoadRecord<TrackRecord>("unlock_other"), std::runtime_error);
}

TEST_F(SaveStoreTest, HasKeyTellsWhetherAnyValueIsStored) {
    SaveStore store(SaveFile());
    store.SaveBool("b", false);
    store.SaveInt("i", 0);
    store.SaveFloat("f", 0.0f);
    store.SaveString("s", "");
    store.SaveEnum("e", SignIn::NO_METHOD);
    store.SaveRecord("r", TrackRecord{});
    for (const char* key : {"b", "i", "f", "s", "e", "r"}) EXPECT_TRUE(store.HasKey(key)) << key;
    EXPECT_FALSE(store.HasKey("x"));
}

TEST_F(SaveStoreTest, DeleteFileRemovesEveryKeyAndLaterSavesStartAFreshFile) {
    SaveStore store(SaveFile());
    store.SaveBool("ACCEPT_PRIVACY_POLICY", true);
    store.SaveEnum("LOGIN_METHOD", SignIn::GOOGLE);
    store.SaveString("PLAYFAB_ID", "A1B2C3");
    store.SaveRecord("unlock_t1", TrackRecord{100, 200, true});
    ASSERT_TRUE(std::filesystem::exists(SaveFile()));

    store.DeleteFile();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path companion = SaveFile();
        companion += suffix;
        EXPECT_FALSE(std::filesystem::exists(companion)) << companion;
    }
    for (const char* key : {"ACCEPT_PRIVACY_POLICY", "LOGIN_METHOD", "PLAYFAB_ID", "unlock_t1"})
        EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_FALSE(store.LoadBool("ACCEPT_PRIVACY_POLICY", false));
    EXPECT_EQ(store.LoadEnum("LOGIN_METHOD", SignIn::NO_METHOD), SignIn::NO_METHOD);
    EXPECT_EQ(store.LoadString("PLAYFAB_ID", ""), "");
    EXPECT_THROW((void)store.LoadRecord<TrackRecord>("unlock_t1"), SaveKeyMissing);
    EXPECT_FALSE(std::filesystem::exists(SaveFile())) << "loads must not recreate the file";

    store.SaveBool("FIRST_INIT", true);
    EXPECT_TRUE(std::filesystem::exists(SaveFile()));
    EXPECT_TRUE(store.LoadBool("FIRST_INIT", false));
    SaveStore reopened(SaveFile());
    EXPECT_TRUE(reopened.LoadBool("FIRST_INIT", false));
    EXPECT_FALSE(reopened.HasKey("PLAYFAB_ID"));

    // Deleting what is not there is not an error.
    reopened.DeleteFile();
    store.DeleteFile();
    EXPECT_EQ(LinesContaining(LogLevel::Error, "Save store"), 0);
}

// One stored type: how to save a value of it, and whether a load with a distinctive default gave the
// default back.
struct TypeProbe {
    const char* name;
    std::function<void(SaveStore&, std::string_view)> save;
    std::function<bool(const SaveStore&, std::string_view)> loadGivesDefault;
};

std::vector<TypeProbe> TypeProbes() {
    return {
        {"bool", [](SaveStore& s, std::string_view k) { s.SaveBool(k, true); },
         [](const SaveStore& s, std::string_view k) { return s.LoadBool(k, false) == false; }},
        {"int", [](SaveStore& s, std::string_view k) { s.SaveInt(k, 7); },
         [](const SaveStore& s, std::string_view k) { return s.LoadInt(k, -4242) == -4242; }},
        {"float", [](SaveStore& s, std::string_view k) { s.SaveFloat(k, 0.75f); },
         [](const SaveStore& s, std::string_view k) { return s.LoadFloat(k, -42.5f) == -42.5f; }},
        {"string", [](SaveStore& s, std::string_view k) { s.SaveString(k, "7"); },
         [](const SaveStore& s, std::string_view k) { return s.LoadString(k, "fallback") == "fallback"; }},
        {"enum", [](SaveStore& s, std::string_view k) { s.SaveEnum(k, SignIn::STEAM); },
         [](const SaveStore& s, std::string_view k) {
             return s.LoadEnum(k, SignIn::DEBUG) == SignIn::DEBUG;
         }},
        {"record",
         [](SaveStore& s, std::string_view k) {
             s.SaveRecord(k, TrackRecord{7, 7, true});
         },
         [](const SaveStore& s, std::string_view k) {
             return s.LoadRecord(k, TrackRecord{-9, -9, false}) == TrackRecord{-9, -9, false};
         }},
    };
}

TEST_F(SaveStoreTest, ReadingWithAnotherTypeAnswersTheDefaultAndWarnsOncePerKey) {
    SaveStore store(SaveFile());
    const std::vector<TypeProbe> probes = TypeProbes();
    for (const TypeProbe& stored : probes) {
        for (const TypeProbe& read : probes) {
            if (&stored == &read) continue;
            std::string key = std::string("saved_") + stored.name + "_read_as_" + read.name;
            SCOPED_TRACE(key);
            stored.save(store, key);
            EXPECT_TRUE(read.loadGivesDefault(store, key));
            EXPECT_TRUE(read.loadGivesDefault(store, key));
            EXPECT_EQ(LinesContaining(LogLevel::Warning, "\"" + key + "\""), 1);
            // The stored value is untouched and still reads with its own type.
            EXPECT_TRUE(store.HasKey(key));
            EXPECT_FALSE(stored.loadGivesDefault(store, key));
            if (std::string(stored.name) != "record") {
                EXPECT_THROW((void)store.LoadRecord<TrackRecord>(key), SaveKeyMissing);
            }
        }
    }
    EXPECT_EQ(LinesContaining(LogLevel::Error, "Save store"), 0);
}

TEST_F(SaveStoreTest, UnreadableRecordsAndOutOfRangeEnumsAnswerTheDefault) {
    SaveStore store(SaveFile());
    // A record whose fields changed shape since it was saved.
    store.SaveRecord("unlock_old", nlohmann::json{{"salePrice", "cheap"}});
    EXPECT_EQ(store.LoadRecord("unlock_old", TrackRecord{-1, -1, false}), (TrackRecord{-1, -1, false}));
    EXPECT_THROW((void)store.LoadRecord<TrackRecord>("unlock_old"), SaveKeyMissing);
    EXPECT_EQ(LinesContaining(LogLevel::Warning, "\"unlock_old\""), 1);

    store.SaveEnum("narrow", static_cast<SignIn>(1000));
    EXPECT_EQ(store.LoadEnum("narrow", Small::HIGHEST), Small::HIGHEST);
    EXPECT_EQ(store.LoadEnum("narrow", SignIn::NO_METHOD), static_cast<SignIn>(1000));
    EXPECT_EQ(LinesContaining(LogLevel::Warning, "\"narrow\""), 1);
}

TEST_F(SaveStoreTest, TheFileIsInWalMode) {
    SaveStore store(SaveFile());
    store.SaveInt("SETTING_VFX", 1);
    EXPECT_EQ(QueryText(SaveFile(), "PRAGMA journal_mode"), "wal");
}

TEST_F(SaveStoreTest, AnUnreadableFileIsSetAsideAndANewOneStarted) {
    {
        std::ofstream garbage(SaveFile(), std::ios::binary);
        for (int i = 0; i < 200; ++i) garbage << "this is not a save file ";
    }
    SaveStore store(SaveFile());
    EXPECT_EQ(store.LoadInt("SETTING_FRAME_RATE", 1), 1);
    store.SaveInt("SETTING_FRAME_RATE", 0);
    EXPECT_EQ(store.LoadInt("SETTING_FRAME_RATE", 1), 0);
    EXPECT_EQ(QueryText(SaveFile(), "PRAGMA integrity_check"), "ok");
    std::filesystem::path setAside = SaveFile();
    setAside += ".unreadable";
    EXPECT_TRUE(std::filesystem::exists(setAside));
    EXPECT_EQ(LinesContaining(LogLevel::Error, "unreadable"), 1);
}

TEST_F(SaveStoreTest, ASaveThatCannotBeWrittenIsLoggedNotReported) {
    // A regular file where the folder should be: nothing can be created below it.
    std::ofstream(folder / "blocker") << "x";
    SaveStore store(folder / "blocker" / "save.db");
    EXPECT_NO_THROW(store.SaveInt("RATE_US_COUNT", 3));
    EXPECT_NO_THROW(store.SaveString("PLAYFAB_ID", "A1"));
    EXPECT_EQ(store.LoadInt("RATE_US_COUNT", 0), 0);
    EXPECT_GE(LinesContaining(LogLevel::Error, "Save store"), 1);
}

}  // namespace
}  // namespace engine
