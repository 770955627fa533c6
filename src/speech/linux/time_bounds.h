#ifndef VOXIRA_SRC_SPEECH_LINUX_TIME_BOUNDS_H_
#define VOXIRA_SRC_SPEECH_LINUX_TIME_BOUNDS_H_

// Every time bound of the Linux engine, in one struct.

#include <chrono>

namespace voxira {

using SteadyClock = std::chrono::steady_clock;

// Every time bound of the Linux engine, in one place: how long it waits for
// the libraries and the sound server, and the limits of the player's rhythm.
// The voice factory hands them to the engine and its player; the values here
// are the program's, and a test shrinks them to see their effect at once.
// What shapes the sound itself (the stream's buffer, espeak-ng's buffers and
// the paragraph pause) lives with the code that makes it.
struct TimeBounds {
  // Starting espeak-ng and opening the first stream. A server that accepts
  // the connection and then never answers must not hang the program.
  SteadyClock::duration start = std::chrono::seconds(3);

  // How long one call into the audio output may stay blocked, in running
  // time, before the output counts as gone for good: a server that stalls
  // for a minute still gets to finish. The wait for a text allows this on
  // top of its own bound.
  SteadyClock::duration stall = std::chrono::seconds(75);
  // A waiter looks at the stall at least this often.
  SteadyClock::duration stall_look = std::chrono::milliseconds(100);

  // After a stream broke, a new one is tried every |reconnect_interval| for
  // |reconnect_window| of running time (PulseAudio or PipeWire restarting).
  SteadyClock::duration reconnect_window = std::chrono::seconds(30);
  SteadyClock::duration reconnect_interval = std::chrono::milliseconds(250);

  // The longest step between two looks at the clock that counts in full
  // towards the stall and the reconnection window. A longer one means that
  // the process itself did not run (it was stopped with SIGSTOP or Ctrl-Z,
  // or the machine slept), and that time is no fault of the audio output.
  SteadyClock::duration longest_running_step = std::chrono::seconds(1);

  // The most of a clause that is spoken twice after a break; in a longer
  // one, the text goes on from the word that was being heard.
  SteadyClock::duration longest_repeat = std::chrono::seconds(3);
  // Held silence beyond this is dropped: a text of nothing but pauses must
  // not turn into a long wait before the next one.
  SteadyClock::duration longest_held_silence = std::chrono::seconds(2);
  // The largest delay between writing a sound after a drained stream and
  // hearing it that is believed; a longer one is a stall, not the stream's
  // own delay.
  SteadyClock::duration longest_start_delay = std::chrono::milliseconds(500);

  // A run that holds the turn to speak but plays nothing for this long of
  // running time (it was stopped, or it hangs) loses it to the next run.
  SteadyClock::duration turn_silence = std::chrono::seconds(3);
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_TIME_BOUNDS_H_
