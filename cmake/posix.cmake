# The Linux (POSIX) platform layer: espeak-ng for synthesis, libpulse for
# playback on a sound server and pcaudiolib for ALSA without one.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
# Only to silence ALSA's own error lines; pcaudiolib does the playing there.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# pcaudiolib ships no pkg-config file.
find_library(PCAUDIO_LIBRARY pcaudio REQUIRED)
find_path(PCAUDIO_INCLUDE_DIR pcaudiolib/audio.h REQUIRED)
find_package(Threads REQUIRED)

# Each layer's Linux files join that layer's library.
target_sources(voxira_reader PRIVATE ${VOXIRA_READER_POSIX_SOURCES})
target_sources(voxira_front PRIVATE ${VOXIRA_FRONT_POSIX_SOURCES})

# The Linux speech engine (its file list: cmake/sources.cmake), a library of
# the speech layer on its own, so that the system libraries it needs stay
# with it. The front end links it for its VoiceFactory.
add_library(voxira_speech_linux STATIC ${VOXIRA_SPEECH_LINUX_SOURCES})
voxira_layer_includes(voxira_speech_linux PUBLIC speech)
target_link_libraries(voxira_speech_linux PUBLIC voxira_speech
  PkgConfig::ESPEAK_NG PkgConfig::ALSA PkgConfig::PULSE ${PCAUDIO_LIBRARY} Threads::Threads)
target_include_directories(voxira_speech_linux PRIVATE ${PCAUDIO_INCLUDE_DIR})
target_compile_options(voxira_speech_linux PRIVATE ${VOXIRA_WARNINGS})
target_link_libraries(voxira_front PUBLIC voxira_speech_linux)

add_executable(voxira src/front/main_posix.cc)
target_link_libraries(voxira PRIVATE voxira_front)
target_compile_options(voxira PRIVATE ${VOXIRA_WARNINGS})
include(GNUInstallDirs)
install(TARGETS voxira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/voxira.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
