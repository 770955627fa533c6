#include "front/win32/message_box_style.h"

#include <gtest/gtest.h>

namespace voxira {
namespace {

// The styles as the system numbers them: an error is OK, stop sign,
// task-modal; the about box is OK, information, system-modal.
TEST(MessageBoxStyleTest, EachKindHasItsStyle) {
  EXPECT_EQ(MessageBoxStyle(MessageKind::kError), 0x2010u);
  EXPECT_EQ(MessageBoxStyle(MessageKind::kAbout), 0x1040u);
}

}  // namespace
}  // namespace voxira
