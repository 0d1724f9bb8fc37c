#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include <libopenmpt/libopenmpt.hpp>

// The one place where the sound library stops exceptions on their way out.
//
// Guarded runs `operation` and returns what it returns. When it throws one of libopenmpt's
// exceptions or a standard exception (libopenmpt passes on the standard library's, such as
// std::bad_alloc), Guarded returns `fallback` instead. Any other exception is a bug and passes
// through. Every operation of the sound library that calls libopenmpt or allocates runs its work
// through Guarded, and so does the audio callback, from which no exception may reach SDL.
template <typename Operation, typename Fallback>
std::invoke_result_t<Operation&> Guarded(Operation&& operation, Fallback&& fallback) {
    try {
        return operation();
    } catch (const openmpt::exception&) {
    } catch (const std::exception&) {
    }
    return std::forward<Fallback>(fallback);
}
