# The Windows platform layer and VOXIRA.EXE, a 32-bit GUI-subsystem program
# that imports only system DLLs (see cmake/mingw-i686.cmake for the static
# runtime).
enable_language(RC)

# Small code: the program is a few hundred lines of logic and should stay a
# small download. Unused functions and data are dropped at link time.
set(VOXIRA_WIN32_SIZE_OPTIONS -Os -ffunction-sections -fdata-sections)
target_compile_options(voxira_core PRIVATE ${VOXIRA_WIN32_SIZE_OPTIONS})

# Every call names its A or W form explicitly; <windows.h> needs none of its
# rarely used parts nor its min and max macros.
set(VOXIRA_WIN32_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX)

add_library(voxira_files STATIC src/reader/file_system_win32.cc)
target_link_libraries(voxira_files PUBLIC voxira_core)
target_compile_options(voxira_files PRIVATE ${VOXIRA_WARNINGS} ${VOXIRA_WIN32_SIZE_OPTIONS})
target_compile_definitions(voxira_files PUBLIC ${VOXIRA_WIN32_DEFINITIONS})

add_library(voxira_platform STATIC
  src/front/desktop_win32.cc
  src/speech/variant_number_win32.cc
  src/speech/voice_win32.cc
)
target_link_libraries(voxira_platform PUBLIC voxira_core voxira_files ole32 oleaut32 uuid user32)
target_compile_options(voxira_platform PRIVATE ${VOXIRA_WARNINGS} ${VOXIRA_WIN32_SIZE_OPTIONS})
target_compile_definitions(voxira_platform PUBLIC ${VOXIRA_WIN32_DEFINITIONS})

add_executable(voxira WIN32 src/front/main_win32.cc src/front/program.cc src/front/runtime_win32.cc
  src/front/voxira.rc)
set_target_properties(voxira PROPERTIES OUTPUT_NAME VOXIRA SUFFIX .EXE)
target_link_libraries(voxira PRIVATE voxira_platform)
target_compile_options(voxira PRIVATE ${VOXIRA_WARNINGS} ${VOXIRA_WIN32_SIZE_OPTIONS})
# No build time in the PE header, so that the same tree gives the same bytes.
target_link_options(voxira PRIVATE -s -Wl,--gc-sections -Wl,--no-insert-timestamp)
# The manifest carries the version; the resource script pulls it in from the
# build folder.
configure_file(src/front/voxira.manifest.in ${CMAKE_CURRENT_BINARY_DIR}/generated/voxira.manifest
  @ONLY)
set_property(SOURCE src/front/voxira.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/generated/voxira.manifest)
set_property(SOURCE src/front/voxira.rc APPEND PROPERTY COMPILE_DEFINITIONS
  VOXIRA_VERSION_YEAR=${VOXIRA_VERSION_YEAR} VOXIRA_VERSION_MONTH=${VOXIRA_VERSION_MONTH}
  VOXIRA_VERSION_DAY=${VOXIRA_VERSION_DAY})
target_include_directories(voxira PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
install(TARGETS voxira RUNTIME DESTINATION bin)
