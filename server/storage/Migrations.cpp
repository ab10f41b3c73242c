/*
 * Builds the schema from a fixed list of numbered steps and keeps a ledger table of the steps a
 * database already has. ApplyMigrations first makes sure the ledger exists, then goes through the
 * list in order, giving each step a write transaction of its own in which it checks the ledger,
 * runs the statements and records the version. SchemaVersion reads the same ledger, so the table
 * must exist before it is called. No progress is held in memory: a restarted process picks up from
 * what the ledger says.
 */
#include "server/storage/Migrations.h"

#include "server/core/Clock.h"

namespace riffline::server::storage {

// The order of statements inside a migration matters: players is created before the tables that
// reference it, and statistic_rank_counts before the two INSERTs that fill it from statistics. The
// CREATE statements here have no IF NOT EXISTS, so a second run would fail; the ledger check in
// ApplyMigrations is what prevents one. A database that has recorded a version skips its text from
// then on, so an edit to an existing entry would reach new databases only. Add a new entry with a
// higher version at the end instead.
const std::vector<Migration>& AllMigrations() {
    // Built on the first call and kept for the life of the process, so the reference returned
    // stays valid. In migration 3 the shifts pick the bucket: a value of 5000 falls in fine bucket
    // 5000 >> 4 = 312, which covers 4992 to 5007, and in coarse bucket 5000 >> 10 = 4, which
    // covers 4096 to 5119. Code that updates these counts must use the same shifts, or its counts
    // would not match the rows filled in here.
    static const std::vector<Migration> migrations = {
        {1,
         "accounts, sessions, title data, news, player data, tags, statistics, content",
         {
             "CREATE TABLE players ("
             " id TEXT PRIMARY KEY,"
             " created_at BIGINT NOT NULL,"
             " last_login_at BIGINT,"
             " origination TEXT NOT NULL,"
             " display_name TEXT,"
             " display_name_key TEXT UNIQUE,"
             " contact_email TEXT,"
             " banned_until BIGINT,"
             " ban_reason TEXT,"
             " total_value_usd_cents BIGINT NOT NULL DEFAULT 0,"
             " data_version BIGINT NOT NULL DEFAULT 0)",
             "CREATE TABLE identities ("
             " provider TEXT NOT NULL,"
             " provider_key TEXT NOT NULL,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (provider, provider_key))",
             "CREATE INDEX identities_player ON identities (player_id)",
             "CREATE TABLE sessions ("
             " ticket_hash TEXT PRIMARY KEY,"
             " entity_token_hash TEXT NOT NULL UNIQUE,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " created_at BIGINT NOT NULL,"
             " expires_at BIGINT NOT NULL)",
             "CREATE INDEX sessions_player ON sessions (player_id)",
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
             "CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL)",
             "CREATE TABLE title_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE title_news ("
             " id TEXT PRIMARY KEY,"
             " published_at BIGINT NOT NULL,"
             " title TEXT NOT NULL,"
             " body TEXT NOT NULL)",
             "CREATE INDEX title_news_published ON title_news (published_at DESC, id)",
             "CREATE TABLE user_data ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " read_only INTEGER NOT NULL,"
             " key TEXT NOT NULL,"
             " value TEXT NOT NULL,"
             " permission TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL,"
             " PRIMARY KEY (player_id, read_only, key))",
             "CREATE TABLE player_tags ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " tag TEXT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (player_id, tag))",
             "CREATE TABLE statistics ("
             " name TEXT NOT NULL,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " value BIGINT NOT NULL,"
             " achieved_at BIGINT NOT NULL,"
             " PRIMARY KEY (name, player_id))",
             // Rank order: higher value first, then whoever reached it first, then the id (stable).
             "CREATE INDEX statistics_rank ON statistics (name, value DESC, achieved_at, player_id)",
             "CREATE TABLE content_files ("
             " key TEXT PRIMARY KEY,"
             " stored_name TEXT NOT NULL,"
             " size BIGINT NOT NULL,"
             " sha256 TEXT NOT NULL,"
             " content_type TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL)",
         }},
        {2,
         "currencies, catalog, stores, balances, inventory, receipts",
         {
             "CREATE TABLE currencies ("
             " code TEXT PRIMARY KEY,"
             " display_name TEXT NOT NULL,"
             " initial_balance BIGINT NOT NULL,"
             " recharge_max BIGINT NOT NULL DEFAULT 0,"  // 0: no recharge
             " recharge_seconds BIGINT NOT NULL DEFAULT 0)",
             // One row per item; prices and bundle contents as JSON text, read whole with the item.
             "CREATE TABLE catalog_items ("
             " item_id TEXT PRIMARY KEY,"
             " item_class TEXT NOT NULL,"
             " display_name TEXT NOT NULL,"
             " description TEXT NOT NULL,"
             " is_unique INTEGER NOT NULL,"
             " virtual_prices TEXT NOT NULL,"
             " real_prices TEXT NOT NULL,"
             " bundled_items TEXT NOT NULL,"
             " bundled_currencies TEXT NOT NULL,"
             " custom_data TEXT)",
             "CREATE TABLE stores ("
             " store_id TEXT PRIMARY KEY,"
             " display_name TEXT NOT NULL,"
             " description TEXT NOT NULL,"
             " metadata TEXT)",
             "CREATE TABLE store_items ("
             " store_id TEXT NOT NULL REFERENCES stores(store_id),"
             " item_id TEXT NOT NULL REFERENCES catalog_items(item_id),"
             " position BIGINT NOT NULL,"
             " virtual_prices TEXT NOT NULL,"
             " real_prices TEXT NOT NULL,"
             " custom_data TEXT,"
             " PRIMARY KEY (store_id, item_id))",
             "CREATE TABLE player_currencies ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " code TEXT NOT NULL,"
             " balance BIGINT NOT NULL CHECK (balance >= 0),"
             " recharge_from BIGINT NOT NULL,"  // ms: the recharge period counting now began here
             " PRIMARY KEY (player_id, code))",
             "CREATE TABLE inventory_items ("
             " instance_id TEXT PRIMARY KEY,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " item_id TEXT NOT NULL,"
             " item_class TEXT NOT NULL,"
             " display_name TEXT NOT NULL,"
             " is_unique INTEGER NOT NULL,"
             " purchased_at BIGINT NOT NULL,"
             " unit_currency TEXT,"
             " unit_price BIGINT NOT NULL,"
             " bundle_parent TEXT,"
             " bundle_contents TEXT,"
             " annotation TEXT)",
             "CREATE INDEX inventory_items_player ON inventory_items (player_id, purchased_at, instance_id)",
             // A unique item exists at most once per player, whatever races the checks above it.
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement over two lines
             "CREATE UNIQUE INDEX inventory_items_unique ON inventory_items (player_id, item_id)"
             " WHERE is_unique = 1",
             "CREATE TABLE receipts ("
             " store TEXT NOT NULL,"
             " order_id TEXT NOT NULL,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " product_id TEXT NOT NULL,"
             " price_cents BIGINT NOT NULL,"
             " fulfilled_at BIGINT NOT NULL,"
             " PRIMARY KEY (store, order_id))",
         }},
        {3,
         "statistic rank counts",
         {
             // How many players hold a value in each bucket of a statistic, at two widths: fine buckets of
             // 16 values (level 0) and coarse ones of 1024 (level 1). Kept in the transaction that changes a
             // value, so a rank is a sum of a few counts plus a short range count.
             "CREATE TABLE statistic_rank_counts ("
             " name TEXT NOT NULL,"
             " level INTEGER NOT NULL,"
             " bucket BIGINT NOT NULL,"
             " count BIGINT NOT NULL,"
             " PRIMARY KEY (name, level, bucket))",
             "INSERT INTO statistic_rank_counts (name, level, bucket, count)"
             " SELECT name, 0, value >> 4, COUNT(*) FROM statistics GROUP BY name, value >> 4",
             "INSERT INTO statistic_rank_counts (name, level, bucket, count)"
             " SELECT name, 1, value >> 10, COUNT(*) FROM statistics GROUP BY name, value >> 10",
         }},
        {4,
         "results paced per track, display names compared by look-alike skeletons",
         {
             "CREATE TABLE track_results ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " track TEXT NOT NULL,"
             " submitted_at BIGINT NOT NULL,"
             " PRIMARY KEY (player_id, track))",
             // Display names compared by their look-alike skeletons (filled for older names on start).
             "ALTER TABLE players ADD COLUMN display_name_skeleton TEXT",
             "CREATE INDEX players_display_name_skeleton ON players (display_name_skeleton)",
         }},
    };
    return migrations;
}

namespace {
// Kept outside the numbered list because the ledger must exist before anyone can ask whether
// migration 1 has run. IF NOT EXISTS lets every start execute it again without effect.
const char* createLedger =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, name TEXT NOT NULL,"
    " applied_at BIGINT NOT NULL)";
}

// Gives the highest recorded number, not a count of migrations: a ledger holding 1, 2 and 4 gives
// 4. The result leaves the callback through the captured variable, which a repeated run of the
// callback simply overwrites.
int SchemaVersion(Database& db) {
    int version = 0;
    db.Read([&](Session& s) {
        // An aggregate yields one row even over an empty table, where MAX is null; COALESCE turns
        // that null into 0.
        auto rows = s.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        version = rows.empty() ? 0 : static_cast<int>(rows[0].Int(0));
    });
    return version;
}

// A failing migration throws out of the loop, so later ones, which may build on its tables, are
// not tried. Those before it stay committed, and the next start resumes at the one that failed.
void ApplyMigrations(Database& db) {
    db.Write([](Session& s) { s.ExecuteScript(createLedger); });
    for (const Migration& migration : AllMigrations()) {
        // One transaction per migration keeps its statements and its ledger row together: either
        // both are there afterwards or neither is. Write may run this callback again after a
        // conflict, which is fine because it changes nothing outside the session.
        db.Write([&](Session& s) {
            // Instances starting together on one PostgreSQL database take turns here.
            if (s.GetDialect() == Dialect::POSTGRES) s.ExecuteScript("SELECT pg_advisory_xact_lock(7263551)");
            // This check has to come after the lock. An instance that waited there then sees the
            // row committed by the one before it and skips the migration; checked before the lock,
            // both could find the version absent and both would try to create the tables.
            auto rows = s.Query("SELECT COUNT(*) FROM schema_migrations WHERE version = $1",
                                {std::int64_t{migration.version}});
            // Leaves only the callback, so the transaction commits unchanged and the loop goes on.
            // With 1 and 2 recorded, those two return here and 3 and 4 run.
            if (!rows.empty() && rows[0].Int(0) > 0) return;
            for (const std::string& statement : migration.statements) s.ExecuteScript(statement);
            // Written last, in the same transaction as the schema changes. Version is the primary
            // key, so a second record of the same migration would fail and take its changes back
            // with it.
            s.Execute("INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)",
                      {std::int64_t{migration.version}, migration.name, NowMs()});
        });
    }
}

}  // namespace riffline::server::storage
