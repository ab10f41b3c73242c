// One authored list of forbidden words: each pattern is a regular-expression fragment matching one word.
#pragma once

#include <string>
#include <vector>

namespace Quillon::SO {

struct ProfanitySet {
    std::string name;
    std::vector<std::string> patterns;
};

}  // namespace Quillon::SO
