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

add_library(voxira_files STATIC src/reader/file_system_posix.cc)
target_link_libraries(voxira_files PUBLIC voxira_core)
target_compile_options(voxira_files PRIVATE ${VOXIRA_WARNINGS})

add_library(voxira_platform STATIC
  src/front/desktop_posix.cc
  src/speech/linux/audio_output.cc
  src/speech/linux/espeak_synthesizer.cc
  src/speech/linux/player.cc
  src/speech/linux/pulse_output.cc
  src/speech/linux/quiet_stderr.cc
  src/speech/linux/sound_server.cc
  src/speech/linux/speech_engine.cc
  src/speech/linux/synthesizer.cc
  src/speech/linux/voice_language.cc
  src/speech/linux/voice.cc
)
target_link_libraries(voxira_platform PUBLIC voxira_core voxira_files
  PkgConfig::ESPEAK_NG PkgConfig::ALSA PkgConfig::PULSE ${PCAUDIO_LIBRARY} Threads::Threads)
target_include_directories(voxira_platform PRIVATE ${PCAUDIO_INCLUDE_DIR})
target_compile_options(voxira_platform PRIVATE ${VOXIRA_WARNINGS})

add_executable(voxira src/front/main_posix.cc src/front/program.cc)
target_link_libraries(voxira PRIVATE voxira_platform)
target_compile_options(voxira PRIVATE ${VOXIRA_WARNINGS})
include(GNUInstallDirs)
install(TARGETS voxira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/voxira.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
