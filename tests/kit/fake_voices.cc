#include "kit/fake_voices.h"

#include <utility>

namespace voxira {
namespace fakes {

class FakeVoice : public Voice {
 public:
  explicit FakeVoice(FakeVoiceFactory* factory) : factory_(factory) {}

  // A reading makes one voice a chunk and has one alive at a time: the last
  // one's memory is kept for the next, so that counting the chunks of a
  // large file (voxira-trace's benchmark) does not go to the heap for each.
  static void* operator new(size_t size) {
    if (spare_ != nullptr && size == sizeof(FakeVoice)) return std::exchange(spare_, nullptr);
    return ::operator new(size);
  }
  static void operator delete(void* memory, size_t size) {
    if (spare_ == nullptr && size == sizeof(FakeVoice)) {
      spare_ = memory;
    } else {
      ::operator delete(memory);
    }
  }
  ~FakeVoice() override {
    ++factory_->released;
    Log("release");
  }

  bool Speak(std::string_view text, TextEncoding encoding) override {
    if (factory_->log_ != nullptr) Record(*factory_->log_, "speak ", text);
    ++factory_->texts;
    factory_->text_bytes += text.size();
    if (factory_->keep_texts) {
      factory_->spoken.emplace_back(text);
      factory_->encodings.push_back(encoding);
    }
    return !factory_->script.speak_fails;
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    if (factory_->log_ != nullptr) Record(*factory_->log_, "poll ", timeout_ms);
    const VoiceScript& script = factory_->script;
    ++factory_->polls;
    if (factory_->clock_ms != nullptr) *factory_->clock_ms += script.poll_ms;
    if (Lost()) return false;
    if (answered_ < script.poll_answers.size()) {
      const char answer = script.poll_answers[answered_++];
      *finished = answer == 'd';
      return answer != 'x';
    }
    if (script.polls_fail) return false;
    *finished = !script.never_done && polls_++ >= script.busy_polls;
    return true;
  }

  bool EngineLost() override { return Lost(); }
  int64_t LongestStallMs() const override { return factory_->script.stall_ms; }
  bool WaitsForItsTurn() override { return factory_->polls < factory_->script.turn_polls; }

 private:
  void Log(const char* event) {
    if (factory_->log_ != nullptr) Record(*factory_->log_, event);
  }
  bool Lost() const {
    const int after = factory_->script.lost_after_polls;
    return after >= 0 && factory_->polls > after;
  }

  static void* spare_;

  FakeVoiceFactory* factory_;
  int polls_ = 0;
  size_t answered_ = 0;  // of the scripted poll answers
};

void* FakeVoice::spare_ = nullptr;

std::unique_ptr<Voice> FakeVoiceFactory::CreateVoice() {
  ++creation_attempts;
  if (script.creation_fails) {
    if (log_ != nullptr) Record(*log_, "create failed");
    return nullptr;
  }
  ++created;
  if (log_ != nullptr) Record(*log_, "create");
  return std::make_unique<FakeVoice>(this);
}

}  // namespace fakes
}  // namespace voxira
