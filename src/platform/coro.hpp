// The one place that picks the coroutine header: the browser build's library
// only has the experimental one.
#pragma once
#if __has_include(<coroutine>) && !defined(NUMFALL_EXPERIMENTAL_CORO)
#include <coroutine>
namespace nf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace nf::coro
#else
#include <experimental/coroutine>
namespace nf::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace nf::coro
#endif
