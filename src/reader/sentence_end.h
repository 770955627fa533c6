#ifndef VOXIRA_SRC_READER_SENTENCE_END_H_
#define VOXIRA_SRC_READER_SENTENCE_END_H_

// FindSentenceEnd, the sentence rules as one call on a whole text: where the
// reading loop cuts its pending text.

#include <cstdint>
#include <string_view>

#include "reader/char_classes.h"

namespace voxira {

// Where to cut |text| into a chunk: the 1-based position of the last byte of
// the first sentence end found searching from |position| + 1, moved back to
// the end of the first blank line before it; 0 when there is no cut.
//
// A sentence end is one of ":.!?" followed by a space, a CR or the end of the
// text, unless it closes a one-letter word or a word without a vowel that
// follows one of " ([{". When the terminators run out behind a terminator
// that is not followed so, a text that does not begin with a space or a CR is
// searched again from its start; a second time within one call gives 0, so
// the call always ends. Runs in time linear in the text's length.
int32_t FindSentenceEnd(std::string_view text, int32_t position,
                        const CharClasses& classes = CharClasses());

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SENTENCE_END_H_
