// The sound server's stream through libpulse, on a connection and event loop
// of its own.

#include "speech/linux/pulse_output.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace voxira {

namespace {

uint32_t BytesIn(std::chrono::milliseconds length, int sample_rate) {
  return static_cast<uint32_t>(length.count() * sample_rate / 1000) * sizeof(int16_t);
}

// A stream on its own connection, with libpulse's event loop on a thread of
// its own. Every call waits under the loop's lock, and every event that can
// end a wait (room in the buffer, a finished operation, a broken connection
// or stream) wakes the waiter. Nothing else runs on the loop: no timing
// updates are asked for, so the loop wakes only when the server speaks.
class PulseOutput : public AudioOutput, public PulseConnection {
 public:
  PulseOutput() = default;
  ~PulseOutput() override {
    if (loop_ == nullptr) return;
    // The loop thread must not run while the stream and the connection go.
    pa_threaded_mainloop_stop(loop_);
    if (stream_ != nullptr) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
  }

  bool StartLoop() {
    loop_ = pa_threaded_mainloop_new();
    return loop_ != nullptr && pa_threaded_mainloop_start(loop_) >= 0;
  }

  bool Connect() override {
    Lock lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kStreamApplication);
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &PulseOutput::OnChange, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return false;
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    return true;
  }

  bool OpenStream(int sample_rate, const StreamBuffer& buffer) {
    minimum_room_ = BytesIn(buffer.request, sample_rate) / 2;
    Lock lock(loop_);
    if (context_ == nullptr || pa_context_get_state(context_) != PA_CONTEXT_READY) return false;
    const pa_sample_spec format = {PA_SAMPLE_S16LE, static_cast<uint32_t>(sample_rate), 1};
    stream_ = pa_stream_new(context_, kStreamDescription, &format, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &PulseOutput::OnChange, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::OnRoom, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = BytesIn(buffer.target, sample_rate);
    attr.minreq = BytesIn(buffer.request, sample_rate);
    attr.prebuf = std::max<uint32_t>(BytesIn(buffer.start, sample_rate), sizeof(int16_t));
    attr.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0) {
      return false;
    }
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(state) || Broken()) return false;
      pa_threaded_mainloop_wait(loop_);
    }
  }

  bool Write(const int16_t* samples, size_t count) override {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples);
    size_t left = count * sizeof(int16_t);
    Lock lock(loop_);
    while (left > 0) {
      if (Broken()) return false;
      const size_t room = pa_stream_writable_size(stream_);
      if (room == static_cast<size_t>(-1)) return false;
      if (room < std::min(left, minimum_room_)) {
        pa_threaded_mainloop_wait(loop_);
        continue;
      }
      const size_t n = std::min(left, room) / sizeof(int16_t) * sizeof(int16_t);
      if (pa_stream_write(stream_, bytes, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
      bytes += n;
      left -= n;
    }
    return true;
  }

  bool Drain() override {
    Lock lock(loop_);
    return Await(pa_stream_drain(stream_, &PulseOutput::OnDone, this));
  }

  void Flush() override {
    Lock lock(loop_);
    Await(pa_stream_flush(stream_, &PulseOutput::OnDone, this));
  }

  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

 private:
  class Lock {
   public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* const loop_;
  };

  bool Broken() const {
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
           (stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)));
  }

  // Waits, under the lock, for |operation| to end. True when it succeeded.
  bool Await(pa_operation* operation) {
    if (operation == nullptr) return false;
    succeeded_ = false;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !Broken()) {
      pa_threaded_mainloop_wait(loop_);
    }
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE && succeeded_;
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done && !Broken();
  }

  // The loop's callbacks, run on its thread with the lock held.
  template <typename Object>
  static void OnChange(Object*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
  }
  static void OnRoom(pa_stream*, size_t, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
  }
  static void OnDone(pa_stream*, int success, void* self) {
    PulseOutput* output = static_cast<PulseOutput*>(self);
    output->succeeded_ = success != 0;
    pa_threaded_mainloop_signal(output->loop_, 0);
  }

  // A write waits until at least this much room is free (or room for all it
  // has left), so that the server gets few and large pieces.
  size_t minimum_room_ = 0;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool succeeded_ = false;
};

}  // namespace

std::unique_ptr<PulseConnection> StartPulseConnection() {
  std::unique_ptr<PulseOutput> output(new (std::nothrow) PulseOutput());
  if (!output || !output->StartLoop()) return nullptr;
  return output;
}

std::unique_ptr<AudioOutput> OpenPulseOutput(int sample_rate, const StreamBuffer& buffer,
                                             std::unique_ptr<PulseConnection> connection) {
  if (sample_rate <= 0) return nullptr;
  // Every connection is a PulseOutput without its stream.
  std::unique_ptr<PulseOutput> output(static_cast<PulseOutput*>(connection.release()));
  if (!output) {
    output.reset(new (std::nothrow) PulseOutput());
    if (!output || !output->StartLoop() || !output->Connect()) return nullptr;
  }
  if (!output->OpenStream(sample_rate, buffer)) return nullptr;
  return output;
}

}  // namespace voxira
