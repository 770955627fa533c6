# The Windows platform layer and VOXIRA.EXE, a 32-bit GUI-subsystem program
# that imports only system DLLs (see cmake/mingw-i686.cmake for the static
# runtime).
enable_language(RC)

# Small code: the program is a few hundred lines of logic and should stay a
# small download. Unused functions and data are dropped at link time.
set(VOXIRA_WIN32_SIZE_OPTIONS -Os -ffunction-sections -fdata-sections)
# Every call names its A or W form explicitly; <windows.h> needs none of its
# rarely used parts nor its min and max macros.
set(VOXIRA_WIN32_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_definitions(voxira_common INTERFACE ${VOXIRA_WIN32_DEFINITIONS})

# Each layer's Windows files join that layer's library.
target_sources(voxira_reader PRIVATE ${VOXIRA_READER_WIN32_SOURCES})
target_sources(voxira_speech PRIVATE ${VOXIRA_SPEECH_WIN32_SOURCES})
target_link_libraries(voxira_speech PUBLIC ole32 oleaut32 uuid)
target_sources(voxira_front PRIVATE ${VOXIRA_FRONT_WIN32_SOURCES})
target_link_libraries(voxira_front PUBLIC user32)
foreach(layer reader speech front)
  target_compile_options(voxira_${layer} PRIVATE ${VOXIRA_WIN32_SIZE_OPTIONS})
endforeach()

add_executable(voxira WIN32 src/front/win32/main.cc src/front/win32/runtime.cc src/front/win32/voxira.rc)
set_target_properties(voxira PROPERTIES OUTPUT_NAME VOXIRA SUFFIX .EXE)
target_link_libraries(voxira PRIVATE voxira_front)
target_compile_options(voxira PRIVATE ${VOXIRA_WARNINGS} ${VOXIRA_WIN32_SIZE_OPTIONS})
# No build time in the PE header, so that the same tree gives the same bytes.
target_link_options(voxira PRIVATE -s -Wl,--gc-sections -Wl,--no-insert-timestamp)
# The manifest carries the version; the resource script pulls it in from the
# build folder.
configure_file(src/front/win32/voxira.manifest.in ${CMAKE_CURRENT_BINARY_DIR}/generated/voxira.manifest
  @ONLY)
set_property(SOURCE src/front/win32/voxira.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/generated/voxira.manifest)
set_property(SOURCE src/front/win32/voxira.rc APPEND PROPERTY COMPILE_DEFINITIONS
  VOXIRA_VERSION_YEAR=${VOXIRA_VERSION_YEAR} VOXIRA_VERSION_MONTH=${VOXIRA_VERSION_MONTH}
  VOXIRA_VERSION_DAY=${VOXIRA_VERSION_DAY})
target_include_directories(voxira PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
install(TARGETS voxira RUNTIME DESTINATION bin)
