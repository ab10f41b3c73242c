// The command line of a service benchmark: "--name value" pairs. --help (or -h) prints the usage and
// exits 0; a name the program does not know, or a name without its value, prints the usage and exits 2.
//
//   Arguments args(argc, argv, "usage: bench_x [--seconds 2]");
//   const double seconds = args.Number("--seconds", 2.0, 0.2, 60.0);
//   args.RejectUnknown();   // after every name was asked for
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace riffline::bench {

class Arguments {
public:
    Arguments(int argc, char** argv, std::string usage) : usage(std::move(usage)) {
        for (int i = 1; i < argc; ++i) {
            const std::string name = argv[i];
            if (name == "--help" || name == "-h") Exit(0);
            if (i + 1 >= argc) Exit(2, "no value for " + name);
            values[name] = argv[++i];
        }
    }

    // The value given for `name`, or `fallback`.
    std::string Text(const std::string& name, const std::string& fallback = "") {
        known.insert(name);
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }

    // The number given for `name`, held within [low, high], or `fallback`.
    template <typename T>
    T Number(const std::string& name, T fallback, T low, T high) {
        const std::string text = Text(name);
        if (text.empty()) return fallback;
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0') Exit(2, name + " wants a number, not " + text);
        return std::clamp(static_cast<T>(value), low, high);
    }

    void RejectUnknown() const {
        for (const auto& [name, value] : values) {
            if (!known.count(name)) Exit(2, "unknown option " + name);
        }
    }

private:
    [[noreturn]] void Exit(int status, const std::string& problem = "") const {
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        std::fprintf(status == 0 ? stdout : stderr, "%s\n", usage.c_str());
        std::exit(status);
    }

    std::string usage;
    std::map<std::string, std::string> values;
    std::set<std::string> known;
};

// The PostgreSQL address the benchmarks use when none is given: RIFFLINE_BENCH_POSTGRES, else
// RIFFLINE_TEST_POSTGRES (the test cluster's), else none.
inline std::string PostgresFromEnvironment() {
    for (const char* variable : {"RIFFLINE_BENCH_POSTGRES", "RIFFLINE_TEST_POSTGRES"}) {
        if (const char* value = std::getenv(variable); value && *value) return value;
    }
    return "";
}

// Runs `run(engine, database)` on SQLite (database "": a temporary file of its own) and then on the
// PostgreSQL address `postgres`, or says why PostgreSQL is not measured. A run that fails is printed as
// not measured and the next still runs.
inline void ForEachEngine(const std::string& postgres,
                          const std::function<void(const std::string&, const std::string&)>& run) {
    auto runOrSay = [&](const std::string& engine, const std::string& database) {
        try {
            run(engine, database);
        } catch (const std::exception& e) {
            std::printf("%-10s not measured: %s\n", engine.c_str(), e.what());
        }
    };
    runOrSay("SQLite", "");
    if (postgres.empty()) {
        std::printf("PostgreSQL not measured: give --postgres URL (an empty database it may fill)\n");
        return;
    }
    runOrSay("PostgreSQL", postgres);
}

}  // namespace riffline::bench
