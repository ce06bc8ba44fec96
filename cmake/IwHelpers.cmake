# Precompiled standard headers keep the sanitizer build fast on CI's two cores; test programs get
# GoogleTest in theirs.
set(IW_STD_PCH <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
    <unordered_map> <utility> <vector>)

function(iw_use_test_pch NAME)
  target_precompile_headers(${NAME} PRIVATE ${IW_STD_PCH} <gtest/gtest.h>)
endfunction()
function(iw_use_gui_test_pch NAME)
  target_precompile_headers(${NAME} PRIVATE ${IW_STD_PCH} <gtest/gtest.h> <gtkmm.h>)
endfunction()

# gtkmm's headers cost each GUI source file about as much as its own code (4 of them took 6.5 s of
# GCC and 3.6 s of clang; through a precompiled header 2.3 s and 1 s), so the GUI layers share one
# precompiled header of the standard headers and gtkmm, built once by iw_gui_pch.
add_library(iw_gui_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
target_link_libraries(iw_gui_pch PRIVATE iw_options PkgConfig::GTKMM)
target_precompile_headers(iw_gui_pch PRIVATE ${IW_STD_PCH} <gtkmm.h>)

# iw_layer(NAME DIR [LIBS ...]): one static library per source folder. Every .cpp below DIR belongs to
# it, except those below DIR/gui, which make the library NAME_gui (the only code that may use gtkmm).
function(iw_layer NAME DIR)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${DIR}/*.cpp" "${DIR}/*.c")
  list(FILTER _srcs EXCLUDE REGEX "/gui/")
  if(NOT _srcs)
    set(_srcs "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${NAME} STATIC ${_srcs})
  target_include_directories(${NAME} PUBLIC "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${NAME} PUBLIC iw_options ${ARGN})
  target_precompile_headers(${NAME} PRIVATE ${IW_STD_PCH})
endfunction()

# iw_gui_layer(NAME DIR [LIBS ...]): the gtkmm part of a layer, from DIR/gui.
function(iw_gui_layer NAME DIR)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${DIR}/gui/*.cpp")
  if(NOT _srcs)
    set(_srcs "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${NAME} STATIC ${_srcs})
  target_include_directories(${NAME} PUBLIC "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${NAME} PUBLIC iw_options ${ARGN} PkgConfig::GTKMM)
  target_precompile_headers(${NAME} REUSE_FROM iw_gui_pch)
endfunction()

# iw_test_program(NAME DIR LIBS... [GUI_SHARDS N] [GUI_SERIAL FILTER]): *_test.cpp files in DIR make
# the unit test program NAME (label unit); *_guitest.cpp files make NAME_gui (label gui). The GUI
# program runs as N CTest tests, one shard of its tests each, every shard on an Xvfb display of its
# own, so that shards and programs can run side by side. The tests the gtest FILTER names (those that
# drive the program in a process of its own with real input and time its answers) run as one more
# CTest test, NAME_gui_serial, alone.
function(iw_test_program NAME DIR)
  cmake_parse_arguments(ARG "" "GUI_SHARDS;GUI_SERIAL" "LIBS;GUI_LIBS" ${ARGN})
  if(NOT ARG_GUI_SHARDS)
    set(ARG_GUI_SHARDS 1)
  endif()
  file(GLOB _unit CONFIGURE_DEPENDS "${DIR}/*_test.cpp")
  file(GLOB _gui CONFIGURE_DEPENDS "${DIR}/*_guitest.cpp")
  if(_unit)
    add_executable(${NAME} ${_unit})
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} iw_testkit GTest::gtest_main GTest::gmock)
    iw_use_test_pch(${NAME})
    gtest_discover_tests(${NAME} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
  endif()
  if(_gui)
    add_executable(${NAME}_gui ${_gui})
    target_link_libraries(${NAME}_gui PRIVATE ${ARG_LIBS} ${ARG_GUI_LIBS} iw_testkit_gui)
    iw_use_gui_test_pch(${NAME}_gui)
    math(EXPR _last "${ARG_GUI_SHARDS} - 1")
    foreach(_shard RANGE ${_last})
      set(_test ${NAME}_gui)
      if(ARG_GUI_SHARDS GREATER 1)
        set(_test ${NAME}_gui_${_shard})
      endif()
      set(_args)
      if(ARG_GUI_SERIAL)
        set(_args "--gtest_filter=-${ARG_GUI_SERIAL}")
      endif()
      add_test(NAME ${_test} COMMAND "${CMAKE_SOURCE_DIR}/scripts/xvfb-exec" $<TARGET_FILE:${NAME}_gui> ${_args}
               WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
      set_tests_properties(${_test} PROPERTIES LABELS gui ENVIRONMENT
                           "GTEST_TOTAL_SHARDS=${ARG_GUI_SHARDS};GTEST_SHARD_INDEX=${_shard}")
    endforeach()
    if(ARG_GUI_SERIAL)
      add_test(NAME ${NAME}_gui_serial COMMAND "${CMAKE_SOURCE_DIR}/scripts/xvfb-exec" $<TARGET_FILE:${NAME}_gui>
               "--gtest_filter=${ARG_GUI_SERIAL}" WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
      set_tests_properties(${NAME}_gui_serial PROPERTIES LABELS gui RUN_SERIAL TRUE)
    endif()
  endif()
endfunction()
