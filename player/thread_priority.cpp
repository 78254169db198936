#include "player/thread_priority.h"

#ifdef _WIN32
#include <windows.h>

void raiseCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); }

#else
#include <pthread.h>
#include <sched.h>

void raiseCurrentThreadPriority() {
  // Real-time scheduling needs a privilege most users lack; without it the thread simply mixes at
  // normal priority, which the two seconds of buffered audio cover.
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_RR);
  if (param.sched_priority < 0) return;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}
#endif
