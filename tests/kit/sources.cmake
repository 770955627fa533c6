# The test kit's sources, listed once for the program's build and for the fuzz
# build, which compiles them with its own compiler and sanitizers: the fakes
# of the system services, the voices and the file system, and the temporary folder of
# the platform the build is for.
set(VOXIRA_TEST_KIT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/event_log.cc
  ${CMAKE_CURRENT_LIST_DIR}/fake_system_services.cc
  ${CMAKE_CURRENT_LIST_DIR}/fake_file_system.cc
  ${CMAKE_CURRENT_LIST_DIR}/fake_voices.cc
)
if(WIN32)
  list(APPEND VOXIRA_TEST_KIT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32/temp_folder.cc)
else()
  list(APPEND VOXIRA_TEST_KIT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux/temp_folder.cc)
endif()
