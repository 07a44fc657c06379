// The C++20 coroutine types, from <coroutine> where the standard library has it and
// from <experimental/coroutine> where only that exists (the browser build's libc++,
// whose compiler still looks the traits up in std::experimental).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#endif
