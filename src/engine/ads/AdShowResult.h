// How a rewarded video ended: watched to the end (the reward is earned), closed early, broken, or there
// was no video to show.
#pragma once

#include <string_view>

namespace engine {

enum class AdShowResult { Finished, Skipped, Failed, NotReady };

constexpr std::string_view ToName(AdShowResult result) {
    switch (result) {
        case AdShowResult::Finished:
            return "Finished";
        case AdShowResult::Skipped:
            return "Skipped";
        case AdShowResult::Failed:
            return "Failed";
        case AdShowResult::NotReady:
            return "NotReady";
    }
    return "Failed";
}

}  // namespace engine
