# Cross-compiles for 32-bit Windows with Debian's mingw-w64 toolchain
# (g++-mingw-w64-i686-win32):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VOXIRA_MINGW_TRIPLE i686-w64-mingw32)
# The win32 thread model: the runtime's locks call Windows directly. The posix
# model would link winpthread (about 31 KB) into every program, for a program
# with one thread.
find_program(CMAKE_CXX_COMPILER NAMES ${VOXIRA_MINGW_TRIPLE}-g++-win32 REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${VOXIRA_MINGW_TRIPLE}-gcc-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VOXIRA_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VOXIRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the compiler's runtime (libgcc, libstdc++) statically, so
# that every program and DLL of the build imports nothing but system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Lets CTest and GoogleTest's test discovery run the test programs.
find_program(VOXIRA_WINE wine)
if(VOXIRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOXIRA_WINE})
endif()
