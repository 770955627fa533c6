#ifndef VOXIRA_SRC_FRONT_WIN32_MESSAGE_BOX_STYLE_H_
#define VOXIRA_SRC_FRONT_WIN32_MESSAGE_BOX_STYLE_H_

// The Windows message box style for each kind of message the program shows.

#include <windows.h>

#include "common/system_services.h"

namespace voxira {

// An error is an OK box with the stop sign, modal to the program's task; the
// about box is an OK box with the information sign, system-modal, which keeps
// it above every other window.
constexpr UINT MessageBoxStyle(MessageKind kind) {
  switch (kind) {
    case MessageKind::kError:
      return MB_OK | MB_ICONHAND | MB_TASKMODAL;
    case MessageKind::kAbout:
      return MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL;
  }
  return MB_OK;
}

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_WIN32_MESSAGE_BOX_STYLE_H_
