// The one guard around game code the frame loop calls: component hooks, clicks, key callbacks,
// main-thread completions, delayed calls, routines, tween and physics callbacks. Whatever such code
// throws is logged with where it came from, and the frame goes on.
//   engine::GuardedCall("Click on Resume", [&] { button.onClick.Invoke(); });
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/app/Log.h"

namespace engine {

// Logs "<origin> failed: <what>" (or "... failed with an unknown error"); `origin` is built only then.
void LogFrameCallFailure(std::string_view origin, const std::exception* error);

// Runs `call`; true when it returned normally. `origin` may be a string or a callable giving one, so
// that naming the origin costs nothing on the path that does not throw.
template <class Origin, class Call>
bool GuardedCall(const Origin& origin, Call&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        if constexpr (std::is_invocable_v<const Origin&>) {
            LogFrameCallFailure(origin(), &e);
        } else {
            LogFrameCallFailure(origin, &e);
        }
    } catch (...) {
        if constexpr (std::is_invocable_v<const Origin&>) {
            LogFrameCallFailure(origin(), nullptr);
        } else {
            LogFrameCallFailure(origin, nullptr);
        }
    }
    return false;
}

}  // namespace engine
