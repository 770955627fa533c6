#ifndef VOXIRA_SRC_SPEECH_LINUX_THREAD_FOOTPRINT_H_
#define VOXIRA_SRC_SPEECH_LINUX_THREAD_FOOTPRINT_H_

namespace voxira {

// Makes the threads that the process starts from now on, the libraries' own
// among them, cheap in address space, so that the program plays under an
// address-space limit (ulimit -v) wherever espeak-ng itself does. Each thread
// that allocates would get a heap of its own from the C library, which
// reserves 64 MiB of address space for it (128 MiB while it is being made),
// and a stack of the size of the main thread's limit, mostly 8 MiB; the
// program's four threads need neither. Call it once at start-up, before any
// thread starts.
void UseLeanThreads();

// True when a thread can be started now: one is started and joined. Its stack
// then waits in the C library's cache, where the next thread that starts
// finds it. espeak-ng starts a thread of its own while it starts, and ends
// the process with an assertion when it cannot; asked just before, this
// leaves that thread a stack to take.
bool ThreadCanStart();

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_THREAD_FOOTPRINT_H_
