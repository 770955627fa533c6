# The program's sources, one list per layer, read by the program's build, by
# the fuzz targets' own build (fuzz/CMakeLists.txt) and so by voxira-trace,
# which links the program's libraries. A new file is added here once and is
# then built, tested and fuzzed everywhere.
#
# The layers, from the bottom, and what each may use:
#   common  nothing else (headers only)
#   reader  common
#   speech  common
#   front   common, reader and speech
# The build holds each library to this twice: before anything is compiled,
# scripts/check-layers.sh reads every include of src/ (headers and "../"
# paths included) and fails the build on one that climbs; and the
# configuration fails when a layer's library links one it may not use.
get_filename_component(VOXIRA_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(VOXIRA_SRC "${VOXIRA_ROOT}/src")

# Code without a platform: built for both systems and fuzzed.
set(VOXIRA_READER_SOURCES
  ${VOXIRA_SRC}/reader/char_classes.cc
  ${VOXIRA_SRC}/reader/existing_file.cc
  ${VOXIRA_SRC}/reader/file_decoder.cc
  ${VOXIRA_SRC}/reader/file_reader.cc
  ${VOXIRA_SRC}/reader/sentence_cutter.cc
  ${VOXIRA_SRC}/reader/sentence_end.cc
  ${VOXIRA_SRC}/reader/terminator_scanner.cc
)
set(VOXIRA_SPEECH_SOURCES
  ${VOXIRA_SRC}/speech/speak_text.cc
)
# program.cc gathers the platform's parts through their Create functions,
# which the platform files below define.
set(VOXIRA_FRONT_SOURCES
  ${VOXIRA_SRC}/front/about_box.cc
  ${VOXIRA_SRC}/front/command_tail.cc
  ${VOXIRA_SRC}/front/program.cc
  ${VOXIRA_SRC}/front/run_command.cc
)

# The Linux platform files of each layer (cmake/linux.cmake adds them).
set(VOXIRA_READER_LINUX_SOURCES ${VOXIRA_SRC}/reader/linux/file_system.cc)
set(VOXIRA_FRONT_LINUX_SOURCES ${VOXIRA_SRC}/front/linux/system_services.cc)
# ---- The Linux speech engine: part of the speech layer, built as a library
# of its own (voxira_speech_linux) since it needs espeak-ng, libpulse,
# pcaudiolib and ALSA. Its platform-free helpers are fuzzed too.
set(VOXIRA_SPEECH_LINUX_SOURCES
  ${VOXIRA_SRC}/speech/linux/audio_output.cc
  ${VOXIRA_SRC}/speech/linux/character_offsets.cc
  ${VOXIRA_SRC}/speech/linux/english_text.cc
  ${VOXIRA_SRC}/speech/linux/espeak_library.cc
  ${VOXIRA_SRC}/speech/linux/espeak_synthesizer.cc
  ${VOXIRA_SRC}/speech/linux/flite_synthesizer.cc
  ${VOXIRA_SRC}/speech/linux/language_synthesizer.cc
  ${VOXIRA_SRC}/speech/linux/player.cc
  ${VOXIRA_SRC}/speech/linux/player_clock.cc
  ${VOXIRA_SRC}/speech/linux/pulse_output.cc
  ${VOXIRA_SRC}/speech/linux/quiet_stderr.cc
  ${VOXIRA_SRC}/speech/linux/resume_point.cc
  ${VOXIRA_SRC}/speech/linux/running_time.cc
  ${VOXIRA_SRC}/speech/linux/sound_server.cc
  ${VOXIRA_SRC}/speech/linux/speech_engine.cc
  ${VOXIRA_SRC}/speech/linux/stall_watch.cc
  ${VOXIRA_SRC}/speech/linux/text_pieces.cc
  ${VOXIRA_SRC}/speech/linux/thread_footprint.cc
  ${VOXIRA_SRC}/speech/linux/turn_queue.cc
  ${VOXIRA_SRC}/speech/linux/voice_language.cc
  ${VOXIRA_SRC}/speech/linux/voice.cc
)
# ---- end of the Linux speech engine

# Makes the Linux speech engine the library |target|, on top of the speech
# library |speech|, with the system libraries it needs: libpulse for playback
# on a sound server. espeak-ng, pcaudiolib (ALSA without a server) and flite
# are loaded at run time when a run needs them: only their headers are used
# here.
function(voxira_add_speech_linux target speech)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
  # Only to silence ALSA's own error lines; pcaudiolib does the playing there.
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
  pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
  # pcaudiolib ships no pkg-config file.
  find_library(PCAUDIO_LIBRARY pcaudio REQUIRED)
  find_path(PCAUDIO_INCLUDE_DIR pcaudiolib/audio.h REQUIRED)
  # flite's headers only: its library is loaded at run time, when it is
  # there (flite_synthesizer.cc), so that the program runs without it.
  find_path(FLITE_INCLUDE_DIR flite/flite.h REQUIRED)
  find_package(Threads REQUIRED)
  add_library(${target} STATIC ${VOXIRA_SPEECH_LINUX_SOURCES})
  voxira_layer_includes(${target} PUBLIC speech)
  target_include_directories(${target} PRIVATE ${PCAUDIO_INCLUDE_DIR} ${FLITE_INCLUDE_DIR}
                             ${ESPEAK_NG_INCLUDE_DIRS} ${ALSA_INCLUDE_DIRS})
  target_link_libraries(${target} PUBLIC ${speech} PkgConfig::PULSE Threads::Threads
                        ${CMAKE_DL_LIBS})
endfunction()

# The Windows platform files of each layer (cmake/win32.cmake adds them).
set(VOXIRA_READER_WIN32_SOURCES ${VOXIRA_SRC}/reader/win32/file_system.cc)
set(VOXIRA_SPEECH_WIN32_SOURCES
  ${VOXIRA_SRC}/speech/win32/variant_number.cc
  ${VOXIRA_SRC}/speech/win32/voice.cc
)
set(VOXIRA_FRONT_WIN32_SOURCES ${VOXIRA_SRC}/front/win32/system_services.cc)

# The layers that layer |layer| may include from, itself among them.
function(voxira_layers_below layer out)
  if(layer STREQUAL "common")
    set(${out} common PARENT_SCOPE)
  elseif(layer STREQUAL "reader")
    set(${out} common reader PARENT_SCOPE)
  elseif(layer STREQUAL "speech")
    set(${out} common speech PARENT_SCOPE)
  elseif(layer STREQUAL "front")
    set(${out} common reader speech front PARENT_SCOPE)
  else()
    message(FATAL_ERROR "not a layer: ${layer}")
  endif()
endfunction()

# Runs scripts/check-layers.sh before any layer's library is compiled, and
# again whenever a file under src/ changes, so that an include that climbs a
# layer fails the build with the check's own message. One target for the
# whole build, made by the first library that asks for it.
function(voxira_layer_check out)
  set(check "${CMAKE_PROJECT_NAME}_layer_check")
  if(NOT TARGET ${check})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${VOXIRA_SRC}/*.h" "${VOXIRA_SRC}/*.cc")
    set(stamp "${CMAKE_BINARY_DIR}/layer_check.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND bash "${VOXIRA_ROOT}/scripts/check-layers.sh" "${VOXIRA_ROOT}"
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      DEPENDS ${sources} "${VOXIRA_ROOT}/scripts/check-layers.sh"
      COMMENT "Checking that no include under src/ climbs a layer"
      VERBATIM)
    add_custom_target(${check} DEPENDS "${stamp}")
  endif()
  set(${out} ${check} PARENT_SCOPE)
endfunction()

# Makes |target| a library of layer |layer|: it includes from src/ (as
# "reader/file_system.h"), is compiled only after the include check, and is
# held to the link rule below. |scope| is PUBLIC for a library (its users
# see the same headers) or INTERFACE.
function(voxira_layer_includes target scope layer)
  voxira_layers_below(${layer} known)  # fails on a name that is not a layer
  target_include_directories(${target} ${scope} "${VOXIRA_SRC}")
  voxira_layer_check(check)
  add_dependencies(${target} ${check})
  set_property(TARGET ${target} PROPERTY VOXIRA_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY VOXIRA_LAYER_TARGETS ${target})
endfunction()

# Makes the layers' libraries from the lists above, each linking only the
# layers under it: |prefix|_common (headers only, with the version |version|),
# |prefix|_reader, |prefix|_speech and |prefix|_front. The program's build and
# the fuzz build each make their own, with their own compiler options.
function(voxira_add_layers prefix version)
  add_library(${prefix}_common INTERFACE)
  voxira_layer_includes(${prefix}_common INTERFACE common)
  target_compile_definitions(${prefix}_common INTERFACE VOXIRA_VERSION_NUMBER=${version})

  add_library(${prefix}_reader STATIC ${VOXIRA_READER_SOURCES})
  voxira_layer_includes(${prefix}_reader PUBLIC reader)
  target_link_libraries(${prefix}_reader PUBLIC ${prefix}_common)

  add_library(${prefix}_speech STATIC ${VOXIRA_SPEECH_SOURCES})
  voxira_layer_includes(${prefix}_speech PUBLIC speech)
  target_link_libraries(${prefix}_speech PUBLIC ${prefix}_common)

  add_library(${prefix}_front STATIC ${VOXIRA_FRONT_SOURCES})
  voxira_layer_includes(${prefix}_front PUBLIC front)
  target_link_libraries(${prefix}_front PUBLIC ${prefix}_reader ${prefix}_speech ${prefix}_common)
endfunction()

# Fails the configuration when a layer's library links the library of a
# layer it may not use (above it, or beside it). Run once every target of
# the build is made.
function(voxira_check_layer_links)
  get_property(targets GLOBAL PROPERTY VOXIRA_LAYER_TARGETS)
  foreach(target ${targets})
    get_target_property(layer ${target} VOXIRA_LAYER)
    voxira_layers_below(${layer} allowed)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link ${links})
      if(TARGET ${link})
        get_target_property(link_layer ${link} VOXIRA_LAYER)
        if(link_layer AND NOT link_layer IN_LIST allowed)
          message(FATAL_ERROR "${target} (${layer}) links ${link} (${link_layer}): "
                              "${layer} may use only ${allowed}")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL voxira_check_layer_links)
