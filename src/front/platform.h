#ifndef VOXIRA_SRC_FRONT_PLATFORM_H_
#define VOXIRA_SRC_FRONT_PLATFORM_H_

// The operating system's services in one bundle, as an entry point hands
// them to the front end.

namespace voxira {

class SystemServices;
class FileSystem;
class VoiceFactory;

// Everything the program's logic asks of the operating system, handed to it
// in one piece by the entry point (or by a test). Only the front end opens
// the bundle: the reader and the speech routine each get the parts they use.
struct Platform {
  SystemServices& services;
  FileSystem& files;
  VoiceFactory& voices;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_PLATFORM_H_
