#include "speech/linux/thread_footprint.h"

#include <malloc.h>
#include <pthread.h>

#include <cstddef>

namespace voxira {

namespace {

// Room enough for espeak-ng's deepest synthesis and libpulse's event loop,
// which read hour-long texts with a quarter of it.
constexpr size_t kThreadStack = 512 * 1024;

void* DoNothing(void*) { return nullptr; }

}  // namespace

void UseLeanThreads() {
  // One heap for all threads: they seldom allocate at the same time, and
  // never much.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) != 0) return;
  size_t stack = 0;
  if (pthread_attr_getstacksize(&defaults, &stack) == 0 && (stack == 0 || stack > kThreadStack) &&
      pthread_attr_setstacksize(&defaults, kThreadStack) == 0) {
    pthread_setattr_default_np(&defaults);
  }
  pthread_attr_destroy(&defaults);
}

bool ThreadCanStart() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &DoNothing, nullptr) != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace voxira
