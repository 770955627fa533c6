#ifndef VOXIRA_SRC_SPEECH_LINUX_LOADED_LIBRARY_H_
#define VOXIRA_SRC_SPEECH_LINUX_LOADED_LIBRARY_H_

// Functions of a shared library that the program loads at run time, by its
// SONAME, rather than at its own start: a library that a run does not need
// costs that run nothing, and one that is missing fails quietly.

#include <dlfcn.h>

namespace voxira {

// Sets |*function| to the function |name| of the loaded library |handle|.
// False when the library has no such function.
template <typename Function>
bool FindFunction(void* handle, const char* name, Function* function) {
  void* symbol = dlsym(handle, name);
  *function = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_LOADED_LIBRARY_H_
