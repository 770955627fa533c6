#include "kit/fake_voices.h"

namespace voxira {
namespace fakes {

class FakeVoice : public Voice {
 public:
  explicit FakeVoice(FakeVoiceFactory* factory) : factory_(factory) {}
  ~FakeVoice() override {
    ++factory_->released;
    Log("release");
  }

  bool Speak(std::string_view text) override {
    if (factory_->log_ != nullptr) factory_->log_->push_back("speak " + std::string(text));
    ++factory_->texts;
    factory_->text_bytes += text.size();
    if (factory_->keep_texts) factory_->spoken.emplace_back(text);
    return !factory_->script.speak_fails;
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    if (factory_->log_ != nullptr) factory_->log_->push_back("poll " + std::to_string(timeout_ms));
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
  int64_t OwnWaitAllowanceMs() const override { return factory_->script.own_wait_ms; }

 private:
  void Log(const char* event) {
    if (factory_->log_ != nullptr) factory_->log_->push_back(event);
  }
  bool Lost() const {
    const int after = factory_->script.lost_after_polls;
    return after >= 0 && factory_->polls > after;
  }

  FakeVoiceFactory* factory_;
  int polls_ = 0;
  size_t answered_ = 0;  // of the scripted poll answers
};

std::unique_ptr<Voice> FakeVoiceFactory::CreateVoice() {
  ++creation_attempts;
  if (script.creation_fails) {
    if (log_ != nullptr) log_->push_back("create failed");
    return nullptr;
  }
  ++created;
  if (log_ != nullptr) log_->push_back("create");
  return std::make_unique<FakeVoice>(this);
}

}  // namespace fakes
}  // namespace voxira
