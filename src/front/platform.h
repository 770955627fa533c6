#ifndef VOXIRA_SRC_FRONT_PLATFORM_H_
#define VOXIRA_SRC_FRONT_PLATFORM_H_

#include "front/desktop.h"
#include "reader/file_system.h"
#include "speech/voice.h"

namespace voxira {

// Everything the program's logic asks of the operating system, handed to it
// in one piece by the entry point (or by a test).
struct Platform {
  Desktop& desktop;
  FileSystem& files;
  VoiceFactory& voices;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_PLATFORM_H_
