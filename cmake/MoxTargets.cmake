include(GenerateExportHeader)

# A shared library of the project: symbols are hidden unless its export
# macro (<TARGET>_EXPORT, from the generated <target>_export.h) marks them;
# the library exports what the other libraries, programs and modules use.
function(mox_shared_library_exports target)
  string(TOUPPER ${target} base)
  set(header ${PROJECT_BINARY_DIR}/exports/${target}_export.h)
  generate_export_header(${target} BASE_NAME ${base} EXPORT_FILE_NAME ${header})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/exports)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Shared compile settings of every target of the project.
function(mox_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Woverloaded-virtual)
  if(MOX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_KEYWORDS QT_NO_FOREACH QT_USE_QSTRINGBUILDER QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_ASCII QT_NO_CAST_FROM_BYTEARRAY)
  if(MOX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(MOX_FUZZ)
    # Coverage for libFuzzer in every unit a fuzz target reaches; the targets
    # themselves link the fuzzer's main (tests/fuzz).
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# mox_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One Qt Test executable per unit or feature, registered with CTest. Tests run
# headless on the offscreen platform with their own settings and XDG folders.
function(mox_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test moxtestsupport ${ARG_LIBS})
  mox_target_defaults(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  # Each test has its own settings store and XDG folders, never the user's.
  set(home ${PROJECT_BINARY_DIR}/test-home/${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MOX_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}/tests;MOX_BUILD_DIR=${PROJECT_BINARY_DIR};MOX_REGISTRY_USER_DIR=${home}/registry/user;MOX_REGISTRY_MACHINE_DIR=${home}/registry/machine;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home}/runtime"
    TIMEOUT 600)
  file(MAKE_DIRECTORY ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
