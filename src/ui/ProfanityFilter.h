// The word filter of display names. Every pattern of its sets is tested as a whole word ("\b" on both
// sides, Unicode word boundaries, case ignored, ICU regular expressions): a pattern inside a longer
// word of any script does not match. The pattern list is built once, when the filter starts.
//   filter->profanitySets = ProfanityFilter::LoadSets(AssetPaths::Root() / "ui" / "profanity.json");
//   if (!filter->ValidateString(name)) …
#pragma once

#include <unicode/regex.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "ui/ProfanitySet.h"

namespace Quillon::SO {

class ProfanityFilter : public engine::Component {
public:
    std::vector<std::shared_ptr<const ProfanitySet>> profanitySets;  // authored
    std::vector<std::string> allProfanityPatterns;                   // built at start

    ~ProfanityFilter() override;
    void Awake() override;
    void Start() override;

    // True when `str` (UTF-8) contains none of the forbidden words.
    bool ValidateString(const std::string& str);

    // The sets of an authored file ({"sets": [{"name", "patterns"}]}); empty (logged) when unreadable.
    static std::vector<std::shared_ptr<const ProfanitySet>> LoadSets(const std::filesystem::path& file);

private:
    void Build();
    void Compile();
    std::vector<std::unique_ptr<icu::RegexPattern>> compiled_;
    bool compiledReady_ = false;
};

}  // namespace Quillon::SO
