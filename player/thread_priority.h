#pragma once
// Scheduling for the mixing thread, the one platform call the portable player makes.

// Asks for the highest priority the platform grants the calling thread: time-critical on Windows,
// real-time round-robin scheduling on Linux; keeps the old priority quietly when refused.
void raiseCurrentThreadPriority();
