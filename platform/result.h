#pragma once
// The one result convention inside our own code: a value, or the text of the
// error that prevented it. Driver codes (CAN_ERR_*) and the documented result
// codes stay where callers outside see them; everything behind them returns
// Result<T> (or Result<> when there is no value).
//
//     Result<Config> load(...);
//     if (!r) report(r.error()); else use(*r);
//     return Error{"cannot open " + path + ": " + std::strerror(errno)};
#include <string>
#include <utility>
#include <variant>

struct Error {
    std::string text;
};

struct Ok {};

template <typename T = Ok>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
    template <typename U = T, typename = std::enable_if_t<std::is_same_v<U, Ok>>>
    Result() : state_(std::in_place_index<0>, Ok{})
    {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(state_).text; }

private:
    std::variant<T, Error> state_;
};
