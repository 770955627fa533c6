// flite's English voice: a text cut into utterances, each synthesised and
// handed on as it streams.

#include "speech/linux/flite_synthesizer.h"

#include <dlfcn.h>
#include <flite/cst_cg.h>
#include <flite/flite.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "speech/linux/loaded_library.h"
#include "speech/linux/text_pieces.h"

namespace voxira {

namespace {

// The voice's library, by its SONAME. It brings the rest of flite with it.
constexpr char kVoiceLibrary[] = "libflite_cmu_us_rms.so.1";

// The longest utterance in words: flite's first sample waits for the
// analysis of the whole utterance, about 2 ms a word, and so does the next
// one after each utterance.
constexpr size_t kLongestWords = 40;

// The pause kept where a long sentence was cut at a clause: about what flite
// makes at a comma inside an utterance. Where the cut found no punctuation
// there is hardly any pause.
constexpr int kClausePauseMs = 100;
constexpr int kUnpunctuatedCutPauseMs = 30;

// What a blank line adds to the pause after a sentence. flite itself ends
// each utterance with a pause of about 0.30 s and makes almost no more of a
// blank line; the program keeps the longer pause of a paragraph that
// espeak-ng makes (about 0.53 s after a full stop).
constexpr int kParagraphPauseMs = 230;

// The first utterance of a run is made with flite's pauses this many times
// shorter, and its pauses are played at their full length again. Its sound
// comes about a millisecond sooner: flite works out the sound of the pause
// in front, some 120 ms of it, before that of the first word, and the
// player skips it. The other sounds keep their durations: only the pauses'
// own are scaled. A pause this short still has at least a frame for each
// of its parts, which makes the length played a few percent long.
constexpr int kQuickPauseStretch = 4;

// The longest buffer of samples handed to the sink: short enough that a
// stop takes effect quickly, long enough that the sound server is woken
// seldom. espeak-ng's are as long.
constexpr int kBufferMs = 200;

// The quiet start of an utterance's sound that may become silence: samples
// below kAudible for at most kLongestQuietOnsetMs, of which the last
// kOnsetKeptMs before the first audible one are kept. kAudible is a quarter
// above 1 % of full scale, where a recording counts sound (as sox's silence
// effect does): a lone peak just over 1 % in the noise of a breath need not
// stay over it once the sound server has resampled it, and the sound would
// then be heard first a pitch period later.
constexpr int16_t kAudible = 410;
constexpr int kLongestQuietOnsetMs = 60;
constexpr int kOnsetKeptMs = 2;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A token of the text: a run of bytes between blanks.
struct Token {
  size_t begin;
  size_t end;
};

std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    const size_t begin = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    tokens.push_back(Token{begin, at});
  }
  return tokens;
}

// The punctuation at the end of a token, closing quotes and brackets
// included.
std::string_view TrailingPunctuation(std::string_view token) {
  size_t n = token.size();
  while (n > 0 && std::strchr("\"'`.,:;!?(){}[]", token[n - 1]) != nullptr) --n;
  return token.substr(n);
}

// The token without the quotes and brackets in front of it.
std::string_view WithoutLeadingPunctuation(std::string_view token) {
  size_t n = 0;
  while (n < token.size() && std::strchr("\"'`({[", token[n]) != nullptr) ++n;
  return token.substr(n);
}

bool Has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Whether flite would end an utterance after |token| when |next| follows it
// with |blanks| between: at "?", "!" or ":", at a blank line, and at a full
// stop before a capital unless the word looks like an abbreviation.
bool EndsSentence(std::string_view token, std::string_view blanks, std::string_view next) {
  if (std::count(blanks.begin(), blanks.end(), '\n') >= 2) return true;
  const std::string_view punctuation = TrailingPunctuation(token);
  if (Has(punctuation, '?') || Has(punctuation, '!') || Has(punctuation, ':')) return true;
  if (!Has(punctuation, '.')) return false;
  next = WithoutLeadingPunctuation(next);
  if (next.empty() || !IsUpper(next[0])) return false;
  const std::string_view word =
      WithoutLeadingPunctuation(token.substr(0, token.size() - punctuation.size()));
  const bool abbreviation =
      !word.empty() && (IsUpper(word.back()) || (word.size() < 4 && IsUpper(word[0])));
  return !abbreviation || blanks.size() > 1;
}

bool EndsClause(std::string_view token) {
  const std::string_view punctuation = TrailingPunctuation(token);
  return token == "--" || Has(punctuation, ',') || Has(punctuation, ';');
}

}  // namespace

std::vector<Utterance> SplitUtterances(std::string_view text, size_t longest_words,
                                       bool short_first) {
  const std::vector<Token> tokens = Tokens(text);
  std::vector<Utterance> utterances;
  if (tokens.empty()) return utterances;
  const auto token_text = [&](size_t i) {
    return text.substr(tokens[i].begin, tokens[i].end - tokens[i].begin);
  };
  // The sentences, as ranges of tokens [first, last].
  std::vector<std::pair<size_t, size_t>> sentences;
  size_t first = 0;
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string_view blanks = text.substr(tokens[i].end, tokens[i + 1].begin - tokens[i].end);
    if (EndsSentence(token_text(i), blanks, token_text(i + 1))) {
      sentences.emplace_back(first, i);
      first = i + 1;
    }
  }
  sentences.emplace_back(first, tokens.size() - 1);

  // Cuts each sentence into pieces; a piece is a range of tokens.
  struct Piece {
    size_t first;
    size_t last;
    bool ends_sentence;
  };
  std::vector<Piece> pieces;
  longest_words = std::max<size_t>(longest_words, 3);
  for (size_t s = 0; s < sentences.size(); ++s) {
    size_t from = sentences[s].first;
    const size_t last = sentences[s].second;
    // A short first piece: up to the first clause end within its first
    // dozen words, else its first eight words.
    if (s == 0 && short_first && last - from + 1 > 12) {
      size_t cut = from + 7;
      for (size_t i = from + 1; i < from + 12; ++i) {
        if (EndsClause(token_text(i))) {
          cut = i;
          break;
        }
      }
      pieces.push_back(Piece{from, cut, false});
      from = cut + 1;
    }
    while (last - from + 1 > longest_words) {
      // The last clause end in the window, if it leaves a piece of a third
      // of the longest at least.
      size_t cut = from + longest_words - 1;
      for (size_t i = cut; i >= from + longest_words / 3; --i) {
        if (EndsClause(token_text(i))) {
          cut = i;
          break;
        }
      }
      pieces.push_back(Piece{from, cut, false});
      from = cut + 1;
    }
    pieces.push_back(Piece{from, last, true});
  }
  for (size_t p = 0; p < pieces.size(); ++p) {
    const size_t begin = p == 0 ? 0 : tokens[pieces[p].first].begin;
    const size_t end = p + 1 == pieces.size() ? text.size() : tokens[pieces[p + 1].first].begin;
    utterances.push_back(Utterance{begin, end, pieces[p].ends_sentence});
  }
  return utterances;
}

// The functions of flite that the program uses, found in the loaded
// library. Its types come from flite's headers; nothing links against it.
struct FliteSynthesizer::Library {
  void* handle = nullptr;
  decltype(&::flite_synth_text) synth_text = nullptr;
  decltype(&::delete_utterance) delete_utterance = nullptr;
  decltype(&::utt_relation) utt_relation = nullptr;
  decltype(&::relation_head) relation_head = nullptr;
  decltype(&::relation_tail) relation_tail = nullptr;
  decltype(&::item_next) item_next = nullptr;
  decltype(&::item_prev) item_prev = nullptr;
  decltype(&::item_daughter) item_daughter = nullptr;
  decltype(&::item_feat_string) item_feat_string = nullptr;
  decltype(&::item_feat_float) item_feat_float = nullptr;
  decltype(&::ffeature_float) ffeature_float = nullptr;
  int (*init)() = nullptr;
  cst_voice* (*register_voice)(const char*) = nullptr;
  decltype(&::new_audio_streaming_info) new_streaming = nullptr;
  decltype(&::audio_streaming_info_val) streaming_val = nullptr;
  decltype(&::feat_set) set_feature = nullptr;
  decltype(&::feat_val) feature = nullptr;
  decltype(&::val_uttfunc) val_uttfunc = nullptr;
  decltype(&::uttfunc_val) uttfunc_val = nullptr;
  decltype(&::val_cg_db) val_cg_db = nullptr;
  decltype(&::cg_db_val) cg_db_val = nullptr;
  decltype(&::val_inc_refcount) keep_value = nullptr;
  decltype(&::delete_val) release_value = nullptr;
  // Made by Start, and kept with the library for the life of the process.
  cst_voice* voice = nullptr;
  cst_audio_streaming_info* streaming = nullptr;
  // The voice's model with its pauses kQuickPauseStretch times shorter
  // (MakeQuickModel); null when the voice has none of the kind.
  cst_val* quick_model = nullptr;
  cst_cg_db quick_db{};
  std::vector<std::vector<const dur_stat*>> quick_tables;
  std::vector<const dur_stat**> quick_table_list;
  // A deque: the tables point into it as it grows.
  std::deque<dur_stat> quick_pauses;
};

// The voice's model is read-only; the quick one is a copy of its
// description, laid out as flite's headers give it (they come with the
// library, from one source), with tables of durations of its own.
void FliteSynthesizer::MakeQuickModel(Library& lib) {
  const cst_val* model = lib.feature(lib.voice->features, "cg_db");
  const cst_cg_db* db = model != nullptr ? lib.val_cg_db(model) : nullptr;
  if (db == nullptr || db->dur_stats == nullptr || db->num_dur_models < 1) return;
  for (int m = 0; m < db->num_dur_models; ++m) {
    std::vector<const dur_stat*> table;
    for (const dur_stat* const* stat = db->dur_stats[m]; *stat != nullptr; ++stat) {
      if (std::strncmp((*stat)->phone, "pau_", 4) != 0) {
        table.push_back(*stat);
        continue;
      }
      dur_stat shorter = **stat;
      shorter.mean /= kQuickPauseStretch;
      shorter.stddev /= kQuickPauseStretch;
      lib.quick_pauses.push_back(shorter);
      table.push_back(&lib.quick_pauses.back());
    }
    table.push_back(nullptr);
    lib.quick_tables.push_back(std::move(table));
  }
  for (std::vector<const dur_stat*>& table : lib.quick_tables) {
    lib.quick_table_list.push_back(table.data());
  }
  lib.quick_db = *db;
  lib.quick_db.dur_stats = lib.quick_table_list.data();
  lib.quick_model = lib.cg_db_val(&lib.quick_db);
  // Each utterance that uses it lets go of it: this hold keeps it until the
  // synthesiser goes.
  if (lib.quick_model != nullptr) lib.keep_value(lib.quick_model);
}

// One utterance on its way from flite to the sink: turns flite's pauses
// into silence the player can hold back, shortens them at a clause cut, and
// reports the words as their sound comes.
class FliteSynthesizer::Stream {
 public:
  Stream(const Library& library, std::string_view text, size_t base, const Utterance& utterance,
         bool begins_sentence, bool continues_clause, bool first_sound, SampleSink& sink)
      : library_(library),
        first_sound_(first_sound),
        text_(text),
        base_(base),
        utterance_(utterance),
        begins_sentence_(begins_sentence),
        continues_clause_(continues_clause),
        sink_(sink) {}

  // flite's streaming callback: |size| samples from |start| of |wave|.
  static int Callback(const cst_wave* wave, int start, int size, int last,
                      cst_audio_streaming_info* info) {
    Stream* stream = static_cast<Stream*>(info->userdata);
    if (stream == nullptr) return CST_AUDIO_STREAM_STOP;
    return stream->Take(wave, start, size, last != 0, info->utt) ? CST_AUDIO_STREAM_CONT
                                                                 : CST_AUDIO_STREAM_STOP;
  }

  bool stopped() const { return stopped_; }

  // Run by flite once the utterance's sounds and pauses are known, before
  // their durations are worked out: the first sound of a run is made with
  // the quick model.
  static cst_utterance* BeforeSound(cst_utterance* utt) {
    if (voice_step_ != nullptr) utt = voice_step_(utt);
    const Library* lib = in_use_;
    if (utt == nullptr || lib == nullptr) return utt;
    Stream* stream = static_cast<Stream*>(lib->streaming->userdata);
    if (stream != nullptr && stream->first_sound_) {
      lib->set_feature(utt->features, "cg_db", lib->quick_model);
      stream->pause_stretch_ = kQuickPauseStretch;
    }
    return utt;
  }

  // The voice's own step that BeforeSound takes the place of, and the
  // library of the synthesiser that uses the voice. flite keeps one voice
  // for the process, however often it is started.
  static cst_uttfunc voice_step_;
  static const Library* in_use_;

 private:
  struct Mark {
    int64_t sample;
    TextMark mark;
    size_t character;
  };

  bool Take(const cst_wave* wave, int start, int size, bool last, const cst_utterance* utt) {
    if (stopped_) return false;
    if (wave->sample_rate != kSampleRate) {
      // Another rate would play at the wrong pitch: nothing of it is said.
      stopped_ = true;
      return false;
    }
    if (!analysed_) Analyse(utt);
    const int64_t end = static_cast<int64_t>(start) + size;
    for (int64_t i = start; i < end; ++i) {
      while (next_mark_ < marks_.size() && marks_[next_mark_].sample <= i) {
        const Mark& mark = marks_[next_mark_++];
        // The quiet onset is looked at between marks only, so that every
        // mark stays at its sample.
        if (onset_ == Onset::kOpen) onset_ = Onset::kDone;
        // A mark comes between the sound before it and a short buffer of
        // the sound after it, which the sink places it by: where a broken
        // text goes on from, and where the speaker can stop right before a
        // sentence and go on from there later.
        if (!Flush()) return false;
        sink_.OnMark(mark.mark, mark.character);
        after_mark_ = true;
      }
      if (i < lead_end_) {
        if (!continues_clause_) buffer_.push_back(0);
      } else if (i >= tail_start_) {
        if (i < tail_end_) buffer_.push_back(0);
      } else if (InShortenedPause(i)) {
        buffer_.insert(buffer_.end(), static_cast<size_t>(pause_stretch_), int16_t{0});
      } else {
        TakeSound(wave->samples[i]);
      }
    }
    // The rest of a pause at the end that was made shorter.
    if (last && tail_end_ != INT64_MAX && tail_end_ > std::max(end, tail_start_)) {
      buffer_.insert(buffer_.end(), static_cast<size_t>(tail_end_ - std::max(end, tail_start_)),
                     int16_t{0});
    }
    if (last) onset_ = Onset::kDone;
    // A quiet onset is held until it is known how much of it is heard.
    // flite's pieces are short: the sink gets them together, in buffers
    // that grow to kBufferMs as the sound goes on (each as long as all
    // before it), so that the first sound goes at once and the stream
    // never runs dry while the next buffer fills.
    const size_t due = std::max<size_t>(
        1, std::min<size_t>(flushed_, static_cast<size_t>(kSampleRate * kBufferMs / 1000)));
    if (onset_ != Onset::kOpen && (last || after_mark_ || buffer_.size() >= due) && !Flush()) {
      return false;
    }
    if (last) {
      while (next_mark_ < marks_.size()) {
        const Mark& mark = marks_[next_mark_++];
        sink_.OnMark(mark.mark, mark.character);
      }
      sink_.OnMark(TextMark::kClauseEnd, base_ + utterance_.end + 1);
    }
    return true;
  }

  // Takes a sample of the utterance's sound, after the pause in front. A
  // sound that sets in slowly, such as the breath of an "h", stays below
  // hearing for tens of milliseconds at first; after a pause that part
  // becomes silence, which the player skips at the start of a stream and
  // plays as the pause it lengthens elsewhere. The audible sound thus
  // comes as soon as it can, and keeps a few milliseconds of its rise.
  void TakeSound(int16_t sample) {
    if (onset_ == Onset::kAhead) {
      onset_ = lead_end_ > 0 && !continues_clause_ ? Onset::kOpen : Onset::kDone;
      onset_begin_ = buffer_.size();
    }
    buffer_.push_back(sample);
    if (onset_ != Onset::kOpen) return;
    if (sample >= kAudible || sample <= -kAudible) {
      const size_t keep = static_cast<size_t>(kSampleRate * kOnsetKeptMs / 1000);
      if (buffer_.size() > onset_begin_ + keep) {
        std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(onset_begin_),
                  buffer_.end() - static_cast<std::ptrdiff_t>(keep), int16_t{0});
      }
      onset_ = Onset::kDone;
    } else if (buffer_.size() - onset_begin_ >=
               static_cast<size_t>(kSampleRate * kLongestQuietOnsetMs / 1000)) {
      // A sound this quiet for this long is meant to be heard so.
      onset_ = Onset::kDone;
    }
  }

  // Whether sample |i| lies in one of the pauses within an utterance made
  // with the quick model. Asked for samples in order.
  bool InShortenedPause(int64_t i) {
    while (next_pause_ < inner_pauses_.size() && inner_pauses_[next_pause_].second <= i) {
      ++next_pause_;
    }
    return next_pause_ < inner_pauses_.size() && inner_pauses_[next_pause_].first <= i;
  }

  // Hands the samples taken so far to the sink.
  bool Flush() {
    if (buffer_.empty()) return true;
    const bool ok = sink_.OnSamples(buffer_.data(), buffer_.size());
    // The pause in front does not count: the first sound goes at once.
    if (onset_ == Onset::kDone) flushed_ += buffer_.size();
    buffer_.clear();
    after_mark_ = false;
    onset_begin_ = 0;
    if (!ok) stopped_ = true;
    return ok;
  }

  // Finds the pauses at the ends and the start of every word, once the
  // utterance has been analysed (it has, when the first samples come).
  void Analyse(const cst_utterance* utt) {
    analysed_ = true;
    const Library& lib = library_;
    const auto samples_at = [](float seconds) {
      return static_cast<int64_t>(seconds * static_cast<float>(kSampleRate));
    };
    cst_relation* segments = lib.utt_relation(utt, "Segment");
    cst_item* head = segments != nullptr ? lib.relation_head(segments) : nullptr;
    cst_item* tail = segments != nullptr ? lib.relation_tail(segments) : nullptr;
    if (head != nullptr && std::strcmp(lib.item_feat_string(head, "name"), "pau") == 0) {
      lead_end_ = samples_at(lib.item_feat_float(head, "end"));
    }
    if (tail != nullptr && tail != head &&
        std::strcmp(lib.item_feat_string(tail, "name"), "pau") == 0) {
      cst_item* before = lib.item_prev(tail);
      tail_start_ = samples_at(lib.item_feat_float(before, "end"));
      int64_t keep = (samples_at(lib.item_feat_float(tail, "end")) - tail_start_) * pause_stretch_;
      if (!utterance_.ends_sentence) {
        const std::string_view piece =
            text_.substr(utterance_.begin, utterance_.end - utterance_.begin);
        const size_t last = piece.find_last_not_of(" \t\r\n");
        const bool punctuated =
            last != std::string_view::npos && std::strchr(",;:-", piece[last]) != nullptr;
        keep = std::min<int64_t>(
            keep, (punctuated ? kClausePauseMs : kUnpunctuatedCutPauseMs) * kSampleRate / 1000);
      }
      tail_end_ = tail_start_ + keep;
    }
    // The pauses between, when they were made shorter: played at their own
    // length again.
    if (pause_stretch_ > 1 && head != nullptr) {
      for (cst_item* segment = lib.item_next(head); segment != nullptr && segment != tail;
           segment = lib.item_next(segment)) {
        if (std::strcmp(lib.item_feat_string(segment, "name"), "pau") != 0) continue;
        inner_pauses_.emplace_back(samples_at(lib.item_feat_float(lib.item_prev(segment), "end")),
                                   samples_at(lib.item_feat_float(segment, "end")));
      }
    }
    // Every token with a word of its own: where its sound begins (the end
    // of the segment before its first one) and where it stands in the text.
    cst_relation* tokens = lib.utt_relation(utt, "Token");
    size_t search = utterance_.begin;
    bool first = true;
    bool after_clause = false;
    bool after_sentence = false;
    for (cst_item* token = tokens != nullptr ? lib.relation_head(tokens) : nullptr;
         token != nullptr; token = lib.item_next(token)) {
      const size_t at = FindToken(lib.item_feat_string(token, "name"), &search);
      const std::string punctuation = lib.item_feat_string(token, "punc");
      if (lib.item_daughter(token) != nullptr) {
        const int64_t sample = samples_at(lib.ffeature_float(
            token, "daughter1.R:SylStructure.daughter1.daughter1.R:Segment.p.end"));
        const size_t character = base_ + at + 1;
        if (first ? begins_sentence_ : after_sentence) {
          marks_.push_back(Mark{sample, TextMark::kSentence, character});
        } else if (after_clause) {
          marks_.push_back(Mark{sample, TextMark::kClauseEnd, character});
        }
        marks_.push_back(Mark{sample, TextMark::kWord, character});
        first = false;
      }
      after_sentence = punctuation.find_first_of(".?!") != std::string::npos;
      after_clause = punctuation.find_first_of(",;:") != std::string::npos;
    }
    // Samples come in order, and so must the marks.
    std::stable_sort(marks_.begin(), marks_.end(),
                     [](const Mark& a, const Mark& b) { return a.sample < b.sample; });
  }

  // The byte of the utterance's text at which the token named |name|
  // begins, looking from |*search| on, which it moves past the token. flite
  // names a token by its bytes without the punctuation around it.
  size_t FindToken(const char* name, size_t* search) {
    const size_t end = utterance_.end;
    size_t at = *search;
    while (at < end && IsBlank(text_[at])) ++at;
    const size_t token_begin = at;
    if (name != nullptr && *name != '\0') {
      const size_t found = text_.substr(0, end).find(name, at);
      if (found != std::string_view::npos) {
        // The word's token begins at the blank before it, or here.
        size_t begin = found;
        while (begin > token_begin && !IsBlank(text_[begin - 1])) --begin;
        at = found + std::strlen(name);
        while (at < end && !IsBlank(text_[at]) && std::strchr("\"'`.,:;!?(){}[]", text_[at])) {
          ++at;
        }
        *search = at;
        return begin;
      }
    }
    while (at < end && !IsBlank(text_[at])) ++at;
    *search = at;
    return token_begin;
  }

  const Library& library_;
  const bool first_sound_;
  const std::string_view text_;
  const size_t base_;
  const Utterance utterance_;
  const bool begins_sentence_;
  const bool continues_clause_;
  SampleSink& sink_;

  bool analysed_ = false;
  bool stopped_ = false;
  // Samples before lead_end_ are the pause in front, those from tail_start_
  // the one at the end, of which those before tail_end_ are kept.
  int64_t lead_end_ = 0;
  int64_t tail_start_ = INT64_MAX;
  int64_t tail_end_ = INT64_MAX;
  // How many times shorter than its own flite made each pause (the quick
  // model's), and where those within the utterance lie: [begin, end).
  int pause_stretch_ = 1;
  std::vector<std::pair<int64_t, int64_t>> inner_pauses_;
  size_t next_pause_ = 0;
  // Whether the sound after the pause in front has yet to begin, is still
  // below hearing (from buffer_[onset_begin_] on), or has been heard.
  enum class Onset { kAhead, kOpen, kDone };
  Onset onset_ = Onset::kAhead;
  size_t onset_begin_ = 0;
  // Samples of sound handed to the sink so far.
  size_t flushed_ = 0;
  // A mark has been reported since the last buffer went to the sink.
  bool after_mark_ = false;
  std::vector<Mark> marks_;
  size_t next_mark_ = 0;
  std::vector<int16_t> buffer_;
};

cst_uttfunc FliteSynthesizer::Stream::voice_step_ = nullptr;
const FliteSynthesizer::Library* FliteSynthesizer::Stream::in_use_ = nullptr;

FliteSynthesizer::FliteSynthesizer() = default;

FliteSynthesizer::~FliteSynthesizer() {
  if (!library_) return;
  if (Stream::in_use_ == library_.get()) Stream::in_use_ = nullptr;
  if (library_->quick_model != nullptr) library_->release_value(library_->quick_model);
}

bool FliteSynthesizer::Load() {
  void* handle = dlopen(kVoiceLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return false;
  std::unique_ptr<Library> library(new (std::nothrow) Library());
  if (!library) {
    dlclose(handle);
    return false;
  }
  Library& lib = *library;
  lib.handle = handle;
  const bool found = FindFunction(handle, "flite_init", &lib.init) &&
                     FindFunction(handle, "register_cmu_us_rms", &lib.register_voice) &&
                     FindFunction(handle, "new_audio_streaming_info", &lib.new_streaming) &&
                     FindFunction(handle, "audio_streaming_info_val", &lib.streaming_val) &&
                     FindFunction(handle, "feat_set", &lib.set_feature) &&
                     FindFunction(handle, "feat_val", &lib.feature) &&
                     FindFunction(handle, "val_uttfunc", &lib.val_uttfunc) &&
                     FindFunction(handle, "uttfunc_val", &lib.uttfunc_val) &&
                     FindFunction(handle, "val_cg_db", &lib.val_cg_db) &&
                     FindFunction(handle, "cg_db_val", &lib.cg_db_val) &&
                     FindFunction(handle, "val_inc_refcount", &lib.keep_value) &&
                     FindFunction(handle, "delete_val", &lib.release_value) &&
                     FindFunction(handle, "flite_synth_text", &lib.synth_text) &&
                     FindFunction(handle, "delete_utterance", &lib.delete_utterance) &&
                     FindFunction(handle, "utt_relation", &lib.utt_relation) &&
                     FindFunction(handle, "relation_head", &lib.relation_head) &&
                     FindFunction(handle, "relation_tail", &lib.relation_tail) &&
                     FindFunction(handle, "item_next", &lib.item_next) &&
                     FindFunction(handle, "item_prev", &lib.item_prev) &&
                     FindFunction(handle, "item_daughter", &lib.item_daughter) &&
                     FindFunction(handle, "item_feat_string", &lib.item_feat_string) &&
                     FindFunction(handle, "item_feat_float", &lib.item_feat_float) &&
                     FindFunction(handle, "ffeature_float", &lib.ffeature_float);
  if (!found) {
    dlclose(handle);
    return false;
  }
  library_ = std::move(library);
  return true;
}

bool FliteSynthesizer::Start() {
  if (!library_) return false;
  Library& lib = *library_;
  lib.init();
  lib.voice = lib.register_voice(nullptr);
  lib.streaming = lib.voice != nullptr ? lib.new_streaming() : nullptr;
  if (lib.streaming == nullptr) {
    // Whatever flite made is lost with the library.
    dlclose(lib.handle);
    library_.reset();
    return false;
  }
  lib.streaming->asc = &Stream::Callback;
  lib.set_feature(lib.voice->features, "streaming_info", lib.streaming_val(lib.streaming));
  // The step before the sound is made (the intonation's) gets a step of
  // the program's after it, which chooses the model the sound is made with.
  const cst_val* step = lib.feature(lib.voice->features, "f0_model_func");
  MakeQuickModel(lib);
  if (step != nullptr && lib.quick_model != nullptr) {
    const cst_uttfunc voice_step = lib.val_uttfunc(step);
    // A voice started again has the program's step already.
    if (voice_step != &Stream::BeforeSound) Stream::voice_step_ = voice_step;
    Stream::in_use_ = &lib;
    lib.set_feature(lib.voice->features, "f0_model_func", lib.uttfunc_val(&Stream::BeforeSound));
  }
  return true;
}

void FliteSynthesizer::WarmUp() {
  if (!library_ || library_->voice == nullptr) return;
  // No stream to take the samples: the callback stops at the first ones.
  library_->streaming->userdata = nullptr;
  cst_utterance* utt = library_->synth_text("Hello there.", library_->voice);
  if (utt != nullptr) library_->delete_utterance(utt);
}

void FliteSynthesizer::Synthesize(const char* text, size_t size, SampleSink& sink) {
  if (!library_ || library_->voice == nullptr) return;
  const std::string_view whole(text, size);
  if (IsParagraphBreak(whole)) {
    if (after_paragraph_break_) return;
    after_paragraph_break_ = true;
    const std::vector<int16_t> pause(static_cast<size_t>(kSampleRate * kParagraphPauseMs / 1000));
    sink.OnSamples(pause.data(), pause.size());
    return;
  }
  after_paragraph_break_ = false;
  // The first text the program says is heard soonest in a short first
  // piece; later texts come while the pause before them plays.
  const bool first_text = !spoken_;
  const std::vector<Utterance> utterances = SplitUtterances(whole, kLongestWords, first_text);
  spoken_ = true;
  std::string piece;
  bool begins_sentence = true;
  bool continues_clause = false;
  for (const Utterance& utterance : utterances) {
    piece.assign(whole.substr(utterance.begin, utterance.end - utterance.begin));
    Stream stream(*library_, whole, 0, utterance, begins_sentence, continues_clause,
                  first_text && &utterance == &utterances.front(), sink);
    library_->streaming->userdata = &stream;
    cst_utterance* utt = library_->synth_text(piece.c_str(), library_->voice);
    library_->streaming->userdata = nullptr;
    if (utt != nullptr) library_->delete_utterance(utt);
    if (stream.stopped()) return;
    begins_sentence = utterance.ends_sentence;
    continues_clause = !utterance.ends_sentence;
  }
}

}  // namespace voxira
