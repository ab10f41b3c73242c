// The outcome of an operation that can fail in an expected way (a bad setting, a missing or unreadable
// file, a service that does not answer): a value, or an Error with a code for code to branch on and a
// message in the system's own words for a log line or the user.
//   engine::Result<Config> Load();   // returns a Config, or engine::Error{ErrorCode::InvalidArgument, "..."}
//   auto config = Load();
//   if (!config) Log::Error(config.error().message); else Use(*config);
// A broken invariant is an assertion, never a Result; no exception crosses a frame, thread or request.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

enum class ErrorCode {
    InvalidArgument,  // a value given by the user or a file is not acceptable
    NotFound,         // what was asked for does not exist
    Unreadable,       // a file or answer exists but cannot be read or parsed
    Unavailable,      // a service or device is not there or did not answer
    Failed,           // anything else that went wrong on the way
};

struct Error {
    ErrorCode code = ErrorCode::Failed;
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() & {
        assert(ok() && "Result::value() read on a failed result");
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok() && "Result::value() read on a failed result");
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok() && "Result::value() read on a failed result");
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T ValueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

    // The error; only when !ok().
    const Error& error() const {
        assert(!ok() && "Result::error() read on a result that holds a value");
        return std::get<1>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// The outcome of an operation that answers nothing when it succeeds.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(!ok() && "Result::error() read on a result that succeeded");
        return *error_;
    }

private:
    std::optional<Error> error_;
};

}  // namespace engine
