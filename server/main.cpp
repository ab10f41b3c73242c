// riffline-server: the command line of the title service (serve, seed, admin, track-entry).
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/admin/AdminService.h"
#include "server/admin/TitleSeeder.h"
#include "server/api/ServiceContext.h"
#include "server/api/TitleService.h"
#include "server/auth/PlayerProfiles.h"
#include "server/cloud/Grading.h"
#include "server/core/Clock.h"
#include "server/data/TitleStore.h"
#include "server/economy/Inventory.h"
#include "server/economy/Wallet.h"
#include "server/storage/SqliteDatabase.h"

namespace {

using namespace riffline::server;

const char* usage = R"(riffline-server: the Riffline title service

Usage:
  riffline-server serve [options]          run the service (SIGTERM or Ctrl-C stops it cleanly)
  riffline-server seed --title DIR [options]
                                           load a title definition folder into the database
  riffline-server admin [options] COMMAND  manage the title (see below)
  riffline-server track-entry --notes N [--hold-seconds S] [--holds K] [--length-seconds S] [--window-notes W]
                                           print the title-data entry of a chart (thresholds, maximum)
  riffline-server --help

Options (serve, seed, admin):
  --data-dir DIR        keys, content files and the default database (default: $XDG_DATA_HOME/riffline-server)
  --db URL              sqlite:PATH (default sqlite:DATA_DIR/riffline.db) or postgresql://user@host:port/db
  --title-id ID         the title id clients send (default RIFF)
Options (serve):
  --host HOST           address to listen on (default 127.0.0.1)
  --port PORT           port to listen on (default 8080; 0 picks a free one)
  --tls-cert FILE       PEM certificate chain; with --tls-key serves HTTPS
  --tls-key FILE        PEM private key
  --threads N           worker threads running the handlers (default 16)
  --db-connections N    pooled database connections (default: as many as --threads on SQLite,
                        at most 8 on PostgreSQL)
  --io-threads N        threads moving bytes for all connections (default 2)
  --queue-limit N       requests waiting for a worker before 503 + Retry-After (default 512)
  --header-timeout S    seconds for a TLS handshake and a request header (default 10)
  --body-timeout S      seconds for a request body (default 30)
  --idle-timeout S      seconds a keep-alive connection may wait for its next request (default 30)
  --max-connections-per-address N   open connections per client address (default 256; 0: unlimited)
  --trusted-proxy ADDRS comma-separated load balancer addresses whose X-Forwarded-For names the client
  --tls-min-version V   lowest TLS version, 1.2 (default) or 1.3
  --tls-ciphers LIST    OpenSSL list of TLS 1.2 suites (default: forward-secret AEAD suites)
  --remote-admin        answer /Admin/* from other machines over plain HTTP (default: loopback or HTTPS only)
  --seed DIR            seed this title definition on start when the database has none
  --public-url URL      base of content download addresses (default: the address the connection reached)
  --player-rate N       requests per minute per player (default 1200; 0: unlimited)
  --address-rate N      requests per minute per client address (default 6000; 0: unlimited)
  --session-hours H     session ticket lifetime (default 24)
  --page-cache S        the public leaderboard pages read a board at most every S seconds (default 5)
  --result-interval F   a player's results of one track no faster than F x the track's length (default 1; 0: off)
  --public-profile-fields LIST  profile fields other players see besides the display name, comma-separated
                        (e.g. Origination,Locations; default none)
  --user-data-keys N    player data keys per player and kind (default 200)
  --user-data-bytes N   bytes of player data keys and values per player and kind (default 262144)
  --quiet               no access log
  --identity-config FILE  social sign-in providers (default: DATA_DIR/identity-providers.json if present)
  --local-identity      run the local identity provider (/dev/identity/...): anyone can sign in as anyone;
                        for offline play and tests only
  --google-play-key KEY the app's Base64 X.509 public key for Google Play receipts
  --google-play-key-file FILE   the same, read from a file
  --google-play-package NAME    refuse receipts of other apps
  --dev-receipt-key     no Google Play key: make a development key pair in the data folder and trust it

Admin commands:
  title-data list | get KEY | set KEY VALUE | remove KEY
  news list | add TITLE BODY
  content upload KEY FILE [--type MEDIA-TYPE] | content url KEY
  tag add PLAYER_ID TAG | tag remove PLAYER_ID TAG
  ban PLAYER_ID [--hours H] [--reason TEXT] | unban PLAYER_ID
  grant PLAYER_ID CURRENCY AMOUNT          add (or, negative, take away) virtual currency
  grant PLAYER_ID item ITEM_ID             grant a catalog item (a bundle with its contents)
  inventory PLAYER_ID                      print the player's balances and items
  secret-key-file       print where the admin secret key (X-SecretKey of POST /Admin/*) is kept
  receipt-key-file      print where the development receipt key pair is kept (--dev-receipt-key)
)";

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::vector<std::string> flags;
};

bool IsFlag(const std::string& name) {
    return name == "--quiet" || name == "--help" || name == "--local-identity" ||
           name == "--dev-receipt-key" || name == "--remote-admin";
}

Arguments Parse(int argc, char** argv, int from) {
    Arguments args;
    for (int i = from; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (IsFlag(a)) {
                args.flags.push_back(a);
            } else if (i + 1 < argc) {
                args.options[a] = argv[++i];
            } else {
                throw std::runtime_error("option " + a + " needs a value");
            }
        } else {
            args.positional.push_back(a);
        }
    }
    return args;
}

int ToInt(const std::string& text, const std::string& name) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used != text.size()) throw std::invalid_argument(text);
        return v;
    } catch (...) {
        throw std::runtime_error(name + " needs a whole number, not '" + text + "'");
    }
}

double ToDouble(const std::string& text, const std::string& name) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used != text.size() || v < 0) throw std::invalid_argument(text);
        return v;
    } catch (...) {
        throw std::runtime_error(name + " needs a number of at least 0, not '" + text + "'");
    }
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        if (comma > from) out.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return out;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/riffline-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/riffline-server";
    return "riffline-server-data";
}

ServerOptions OptionsFrom(const Arguments& args) {
    ServerOptions o;
    auto get = [&](const char* name) -> const std::string* {
        auto it = args.options.find(name);
        return it == args.options.end() ? nullptr : &it->second;
    };
    o.dataDir = get("--data-dir") ? *get("--data-dir") : DefaultDataDir();
    if (auto v = get("--db")) o.database = *v;
    if (auto v = get("--title-id")) o.titleId = *v;
    o.port = 8080;
    if (auto v = get("--host")) o.host = *v;
    if (auto v = get("--port")) o.port = ToInt(*v, "--port");
    if (auto v = get("--tls-cert")) o.tlsCertFile = *v;
    if (auto v = get("--tls-key")) o.tlsKeyFile = *v;
    if (auto v = get("--threads")) o.threads = std::max(1, ToInt(*v, "--threads"));
    if (auto v = get("--db-connections"))
        o.databaseConnections = std::max(1, ToInt(*v, "--db-connections"));
    if (auto v = get("--io-threads")) o.ioThreads = std::max(1, ToInt(*v, "--io-threads"));
    if (auto v = get("--queue-limit"))
        o.queueLimit = static_cast<std::size_t>(std::max(1, ToInt(*v, "--queue-limit")));
    if (auto v = get("--header-timeout")) o.headerTimeoutSeconds = std::max(1, ToInt(*v, "--header-timeout"));
    if (auto v = get("--body-timeout")) o.bodyTimeoutSeconds = std::max(1, ToInt(*v, "--body-timeout"));
    if (auto v = get("--idle-timeout")) o.idleTimeoutSeconds = std::max(1, ToInt(*v, "--idle-timeout"));
    if (auto v = get("--max-connections-per-address")) {
        o.maxConnectionsPerAddress = std::max(0, ToInt(*v, "--max-connections-per-address"));
    }
    if (auto v = get("--trusted-proxy")) o.trustedProxies = *v;
    if (auto v = get("--tls-min-version")) o.tlsMinimumVersion = *v;
    if (auto v = get("--tls-ciphers")) o.tlsCiphers = *v;
    if (auto v = get("--seed")) o.seedTitleDir = *v;
    if (auto v = get("--public-url")) o.publicUrl = *v;
    if (auto v = get("--player-rate")) o.playerRequestsPerMinute = ToInt(*v, "--player-rate");
    if (auto v = get("--address-rate")) o.addressRequestsPerMinute = ToInt(*v, "--address-rate");
    if (auto v = get("--session-hours")) o.sessionLifetimeSeconds = ToInt(*v, "--session-hours") * 3600;
    if (auto v = get("--page-cache")) o.leaderboardPageCacheSeconds = std::max(0, ToInt(*v, "--page-cache"));
    if (auto v = get("--result-interval")) o.resultIntervalFactor = ToDouble(*v, "--result-interval");
    if (auto v = get("--public-profile-fields")) {
        o.publicProfileFields = SplitList(*v);
        for (const std::string& field : o.publicProfileFields) {
            if (!IsPublicProfileFieldName(field)) {
                throw std::runtime_error("--public-profile-fields: unknown field '" + field +
                                         "' (Created, LastLogin, Locations, Origination, Tags, TotalValueToDateInUSD)");
            }
        }
    }
    if (auto v = get("--user-data-keys")) o.userDataMaxKeys = std::max(0, ToInt(*v, "--user-data-keys"));
    if (auto v = get("--user-data-bytes")) o.userDataMaxBytes = static_cast<std::size_t>(std::max(0, ToInt(*v, "--user-data-bytes")));
    if (auto v = get("--identity-config")) o.identityConfigFile = *v;
    if (auto v = get("--google-play-key")) o.googlePlayPublicKey = *v;
    if (auto v = get("--google-play-key-file")) {
        std::ifstream in(*v);
        if (!in) throw std::runtime_error("cannot read " + *v);
        std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        key.erase(std::remove_if(key.begin(), key.end(),
                                 [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                  key.end());
        o.googlePlayPublicKey = key;
    }
    if (auto v = get("--google-play-package")) o.googlePlayPackageName = *v;
    auto flag = [&](const char* name) {
        return std::find(args.flags.begin(), args.flags.end(), name) != args.flags.end();
    };
    o.localIdentityProvider = flag("--local-identity");
    o.developmentReceiptKey = flag("--dev-receipt-key");
    o.remoteAdmin = flag("--remote-admin");
    return o;
}

// Every open connection is a descriptor: allow as many as the system lets this process have.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Serve(const Arguments& args) {
    // Termination signals are taken by one thread with sigwait, so no handler runs inside a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();

    ServerOptions options = OptionsFrom(args);
    const bool quiet = std::find(args.flags.begin(), args.flags.end(), "--quiet") != args.flags.end();
    static std::mutex logMutex;
    if (!quiet) {
        options.accessLog = [](const std::string& line) {
            std::lock_guard lock(logMutex);
            std::fprintf(stdout, "%s\n", line.c_str());
            std::fflush(stdout);
        };
    }
    TitleService service(options);
    const int port = service.Bind();
    const bool tls = !options.tlsCertFile.empty();
    std::fprintf(stdout, "riffline-server: serving title %s on %s://%s:%d\n", options.titleId.c_str(),
                 tls ? "https" : "http", options.host.c_str(), port);
    std::fflush(stdout);
    std::thread stopper([&service, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        std::fprintf(stdout, "riffline-server: stopping (signal %d); finishing requests in flight\n",
                     received);
        std::fflush(stdout);
        service.Stop();
    });
    const bool ran = service.Run();
    kill(getpid(), SIGTERM);  // wakes the stopper when the server ended on its own
    stopper.join();
    std::fprintf(stdout, "riffline-server: stopped\n");
    return ran ? 0 : 1;
}

int Seed(const Arguments& args) {
    auto title = args.options.find("--title");
    if (title == args.options.end()) throw std::runtime_error("seed needs --title DIR");
    auto context = OpenServiceContext(OptionsFrom(args));
    const auto report = admin::SeedTitle(*context, title->second);
    std::printf(
        "seeded %s: %d title data entries, %d tracks, %d news items, %d banned words, %d content files,"
        " %d currencies, %d catalog items, %d stores\n",
        title->second.c_str(), report.titleDataEntries, report.tracks, report.newsItems, report.bannedWords,
        report.contentFiles, report.currencies, report.catalogItems, report.stores);
    for (const auto& note : report.notes) std::printf("note: %s\n", note.c_str());
    return 0;
}

int Admin(const Arguments& args) {
    const auto& p = args.positional;
    if (p.empty()) throw std::runtime_error("admin needs a command; see riffline-server --help");
    auto context = OpenServiceContext(OptionsFrom(args));
    storage::Database& db = *context->db;
    auto need = [&](std::size_t count) {
        if (p.size() < count) throw std::runtime_error("missing arguments; see riffline-server --help");
    };
    auto option = [&](const char* name, const std::string& fallback) {
        auto it = args.options.find(name);
        return it == args.options.end() ? fallback : it->second;
    };
    const std::string& group = p[0];
    const std::string action = p.size() > 1 ? p[1] : "";
    if (group == "title-data" && action == "list") {
        db.Read([](storage::Session& s) {
            for (const auto& [key, value] : title::GetData(s, std::nullopt))
                std::printf("%s\t%s\n", key.c_str(), value.c_str());
        });
    } else if (group == "title-data" && action == "get") {
        need(3);
        std::optional<std::string> value;
        db.Read([&](storage::Session& s) { value = title::GetDataValue(s, p[2]); });
        if (!value) throw std::runtime_error("no title data " + p[2]);
        std::printf("%s\n", value->c_str());
    } else if (group == "title-data" && action == "set") {
        need(4);
        admin::SetTitleData(db, p[2], p[3]);
    } else if (group == "title-data" && action == "remove") {
        need(3);
        admin::SetTitleData(db, p[2], std::nullopt);
    } else if (group == "news" && action == "list") {
        db.Read([](storage::Session& s) {
            for (const auto& n : title::LatestNews(s, 100)) {
                std::printf("%s\t%s\t%s\n", n.id.c_str(), FormatIsoTime(n.publishedAtMs).c_str(),
                            n.title.c_str());
            }
        });
    } else if (group == "news" && action == "add") {
        need(4);
        std::printf("%s\n", admin::AddNews(db, p[2], p[3]).c_str());
    } else if (group == "content" && action == "upload") {
        need(4);
        const auto file =
            context->content->Upload(db, p[2], p[3], option("--type", "application/octet-stream"));
        std::printf("%s\t%lld bytes\tsha256 %s\n", file.key.c_str(), static_cast<long long>(file.size),
                    file.sha256.c_str());
    } else if (group == "tag" && action == "add") {
        need(4);
        admin::AddPlayerTag(db, p[2], p[3]);
    } else if (group == "tag" && action == "remove") {
        need(4);
        admin::RemovePlayerTag(db, p[2], p[3]);
    } else if (group == "ban") {
        need(2);
        admin::Ban(db, p[1], ToInt(option("--hours", "0"), "--hours"), option("--reason", ""));
    } else if (group == "unban") {
        need(2);
        admin::Unban(db, p[1]);
    } else if (group == "grant" && p.size() >= 4 && p[2] == "item") {
        const auto granted = admin::GrantItem(db, p[1], p[3]);
        if (granted.empty()) std::printf("%s already owns %s; nothing granted\n", p[1].c_str(), p[3].c_str());
        for (const auto& id : granted) std::printf("granted %s\n", id.c_str());
    } else if (group == "grant") {
        need(4);
        long long amount = 0;
        try {
            std::size_t used = 0;
            amount = std::stoll(p[3], &used);
            if (used != p[3].size()) throw std::invalid_argument(p[3]);
        } catch (...) {
            throw std::runtime_error("grant needs a whole amount, not '" + p[3] + "'");
        }
        std::printf("%s %s balance: %lld\n", p[1].c_str(), p[2].c_str(),
                    static_cast<long long>(admin::GrantCurrency(db, p[1], p[2], amount)));
    } else if (group == "inventory") {
        need(2);
        db.Read([&](storage::Session& s) {
            for (const auto& entry : economy::Balances(s, p[1], NowMs())) {
                std::printf("%s\t%lld\n", entry.currency.code.c_str(),
                            static_cast<long long>(entry.state.balance));
            }
            for (const auto& item : economy::List(s, p[1])) {
                std::printf("%s\t%s\t%s\n", item.instanceId.c_str(), item.itemId.c_str(),
                            FormatIsoTime(item.purchasedAtMs).c_str());
            }
        });
    } else if (group == "receipt-key-file") {
        std::printf(
            "%s\n",
            (std::filesystem::path(context->options.dataDir) / "google-play-dev.pem").string().c_str());
    } else if (group == "secret-key-file") {
        std::printf("%s\n",
                    (std::filesystem::path(context->options.dataDir) / "admin-secret.key").string().c_str());
    } else {
        throw std::runtime_error("unknown admin command '" + group + (action.empty() ? "" : " " + action) +
                                 "'; see riffline-server --help");
    }
    return 0;
}

int TrackEntry(const Arguments& args) {
    auto get = [&](const char* name, const std::string& fallback) {
        auto it = args.options.find(name);
        return it == args.options.end() ? fallback : it->second;
    };
    if (!args.options.count("--notes")) throw std::runtime_error("track-entry needs --notes N");
    grading::ChartSummary chart{ToInt(get("--notes", "0"), "--notes"), std::stod(get("--hold-seconds", "0")),
                                ToInt(get("--holds", "0"), "--holds"), std::stod(get("--length-seconds", "0")),
                                ToInt(get("--window-notes", "0"), "--window-notes")};
    std::printf("%s\n", grading::TrackEntry(chart).dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    riffline::server::storage::SqliteDatabase::PrepareProcess();
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    try {
        const Arguments args = Parse(argc, argv, 2);
        if (std::find(args.flags.begin(), args.flags.end(), "--help") != args.flags.end()) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (command == "serve") return Serve(args);
        if (command == "seed") return Seed(args);
        if (command == "admin") return Admin(args);
        if (command == "track-entry") return TrackEntry(args);
        std::fprintf(stderr, "riffline-server: unknown command '%s'\n\n%s", command.c_str(), usage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "riffline-server: %s\n", e.what());
        return 1;
    }
}
