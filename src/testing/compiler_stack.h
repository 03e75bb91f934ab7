// Runs a test body on a thread whose stack is the one a macro has inside the
// compiler (8 MiB), so that tests which drive the parser to its nesting limit
// show that the limit fits there. Sanitizer builds take several times more
// stack per call and get four times as much.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace velmora::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr size_t kSanitizerStackFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr size_t kSanitizerStackFactor = 4;
#else
inline constexpr size_t kSanitizerStackFactor = 1;
#endif
#else
inline constexpr size_t kSanitizerStackFactor = 1;
#endif

inline constexpr size_t kCompilerStack = size_t{8} << 20;

inline void on_compiler_stack(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kCompilerStack * kSanitizerStackFactor);
  const auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  pthread_t thread;
  const int created =
      pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attr);
  ASSERT_EQ(created, 0) << "no thread for the test";
  pthread_join(thread, nullptr);
}

}  // namespace velmora::testing
