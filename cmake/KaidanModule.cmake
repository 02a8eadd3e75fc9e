# One static library per module, sources picked up from the module's folder
# so adding a file never means editing a shared list. EXCLUDE names files of
# the folder that another library builds.
function(kaidan_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  foreach(f ${ARG_EXCLUDE})
    string(REPLACE "." "\\." pattern "/${f}$")
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT srcs)
    # A module whose windows are not written yet still takes part in the link graph.
    add_library(kaidan_${name} INTERFACE)
    target_include_directories(kaidan_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(kaidan_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # An excluded file's header goes with it (its moc code too).
  foreach(f ${ARG_EXCLUDE})
    get_filename_component(base ${f} NAME_WE)
    list(FILTER headers EXCLUDE REGEX "/${base}\\.h$")
  endforeach()
  add_library(kaidan_${name} STATIC ${srcs} ${headers})
  target_include_directories(kaidan_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(kaidan_${name} PUBLIC ${ARG_DEPS})
  target_compile_options(kaidan_${name} PRIVATE -Wall -Wextra)
endfunction()

# One Qt Test executable per module: every tst_*.cpp in the folder registers
# its test classes with the shared runner.
function(kaidan_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS;SERVER_CLASSES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(tst_${name} ${srcs})
  target_link_libraries(tst_${name} PRIVATE kaidan_testcommon ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND tst_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAIDAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
  # The classes that also run against a throw-away PostgreSQL server; skipped
  # (exit 77) where the server binaries are not installed.
  if(ARG_SERVER_CLASSES)
    string(REPLACE ";" "," classes "${ARG_SERVER_CLASSES}")
    add_test(NAME ${name}_pg COMMAND tst_${name})
    set_tests_properties(${name}_pg PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAIDAN_SOURCE_DIR=${PROJECT_SOURCE_DIR};KAIDAN_TEST_DB=postgresql;KAIDAN_TEST_CLASS=${classes}"
      SKIP_RETURN_CODE 77 TIMEOUT 900)
  endif()
endfunction()
