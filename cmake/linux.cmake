# The Linux (POSIX) platform parts and the program. Each layer's Linux files
# join that layer's library.
target_sources(voxira_reader PRIVATE ${VOXIRA_READER_LINUX_SOURCES})
target_sources(voxira_front PRIVATE ${VOXIRA_FRONT_LINUX_SOURCES})

# The speech engine is a library of the speech layer on its own (see
# cmake/sources.cmake), so that the system libraries it needs stay with it;
# the front end links it for its VoiceFactory.
voxira_add_speech_linux(voxira_speech_linux voxira_speech)
target_compile_options(voxira_speech_linux PRIVATE ${VOXIRA_WARNINGS})
target_link_libraries(voxira_front PUBLIC voxira_speech_linux)

add_executable(voxira src/front/linux/main.cc)
target_link_libraries(voxira PRIVATE voxira_front)
target_compile_options(voxira PRIVATE ${VOXIRA_WARNINGS})
include(GNUInstallDirs)
install(TARGETS voxira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/voxira.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
