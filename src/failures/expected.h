// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Errors caught where a library throws them and carried on as values. Nothing is thrown from
// inside a catch handler: a failure made from a caught error is thrown, if at all, once the
// handler has ended. Under Wine the Windows build sometimes crashed unwinding a throw made inside
// a handler (the handler's frame pointer was not restored), and a folder tool wants a file's
// failure as a value anyway, to go on with the next file.
namespace qm {

// A step's value, or the error it ended with.
template <typename T, typename E> class [[nodiscard]] Expected
{
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const E& error() const { return std::get<1>(state_); }

    // For callers that end on the error: thrown here, from ordinary code.
    T valueOrThrow() &&
    {
        if (!ok()) {
            throw error();
        }
        return std::get<0>(std::move(state_));
    }

private:
    std::variant<T, E> state_;
};

// A file's read or write, or a step that may fail, as the folder tools and their callers pass it.
template <typename T> using FailureOr = Expected<T, Failure>;

// Runs step and hands back what it returned, or the E it threw; a step that returns nothing gives
// the error alone, empty when it ran through. Any other exception passes.
template <typename E, typename Step> auto caught(Step&& step)
{
    using R = std::invoke_result_t<Step&>;
    if constexpr (std::is_void_v<R>) {
        std::optional<E> error;
        try {
            step();
        } catch (const E& e) {
            error = e;
        }
        return error;
    } else {
        using Result = Expected<std::decay_t<R>, E>;
        std::optional<E> error;
        try {
            return Result(step());
        } catch (const E& e) {
            error = e;
        }
        return Result(std::move(*error));
    }
}

// Runs step; an E it throws ends it with toFailure(error) instead, thrown after the handler.
template <typename E, typename Step, typename ToFailure>
auto translated(Step&& step, ToFailure&& toFailure) -> std::decay_t<std::invoke_result_t<Step&>>
{
    auto result = caught<E>(step);
    if constexpr (std::is_void_v<std::invoke_result_t<Step&>>) {
        if (result) {
            throw toFailure(*result);
        }
    } else {
        if (!result) {
            throw toFailure(result.error());
        }
        return std::move(*result);
    }
}

} // namespace qm
