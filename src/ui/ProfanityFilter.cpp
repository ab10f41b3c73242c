#include "ui/ProfanityFilter.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

namespace Quillon::SO {

ProfanityFilter::~ProfanityFilter() = default;

void ProfanityFilter::Awake() {
    allProfanityPatterns.clear();
    compiled_.clear();
    compiledReady_ = false;
}

void ProfanityFilter::Start() {
    Build();
}

void ProfanityFilter::Build() {
    if (compiledReady_) return;
    for (const auto& set : profanitySets)
        if (set)
            allProfanityPatterns.insert(allProfanityPatterns.end(), set->patterns.begin(),
                                        set->patterns.end());
    Compile();
}

void ProfanityFilter::Compile() {
    compiled_.clear();
    for (const std::string& fragment : allProfanityPatterns) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parse{};
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8("\\b(?:" + fragment + ")\\b");
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(text, UREGEX_CASE_INSENSITIVE, parse, status));
        if (U_FAILURE(status) || !compiled) {
            engine::Log::Warning("ProfanityFilter: the pattern \"" + fragment +
                                 "\" is not a regular expression");
            continue;
        }
        compiled_.push_back(std::move(compiled));
    }
    compiledReady_ = true;
}

bool ProfanityFilter::ValidateString(const std::string& str) {
    Build();  // asked before its first frame (a popup spawned this frame): the list is built now
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(str);
    for (const auto& c : compiled_) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(c->matcher(text, status));
        if (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) return false;
    }
    return true;
}

std::vector<std::shared_ptr<const ProfanitySet>> ProfanityFilter::LoadSets(
    const std::filesystem::path& file) {
    std::vector<std::shared_ptr<const ProfanitySet>> sets;
    std::ifstream in(file);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("sets") || !doc["sets"].is_array()) {
        engine::Log::Warning("ProfanityFilter: cannot read the word sets in " + file.string());
        return sets;
    }
    for (const auto& entry : doc["sets"]) {
        if (!entry.is_object() || !entry.contains("patterns") || !entry["patterns"].is_array()) continue;
        auto set = std::make_shared<ProfanitySet>();
        set->name = entry.value("name", "");
        for (const auto& p : entry["patterns"])
            if (p.is_string()) set->patterns.push_back(p.get<std::string>());
        sets.push_back(std::move(set));
    }
    return sets;
}

}  // namespace Quillon::SO
