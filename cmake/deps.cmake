# Imported targets for the libraries the program and its tests use.
#   wx::base   wxWidgets' base library only (headless layers)
#   wx::gui    wxWidgets' core + base (dialog targets only)
#   mbedtls::crypto
#   GTest::gtest, benchmark::benchmark (tests and benchmarks)
#   gmp::gmp, OpenSSL::Crypto (tests and benchmarks only, as oracles)

find_program(WX_CONFIG wx-config REQUIRED)
function(qk_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(incs "")
  set(defs "")
  set(opts "")
  foreach(f IN LISTS cxxflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND incs ${CMAKE_MATCH_1})
    elseif(f MATCHES "^-DwxUSE_GUI=0$")
      # The headless layers are libraries, not console programs: dialog
      # targets that link them must still see the GUI declarations.
    elseif(f MATCHES "^-D(.*)")
      list(APPEND defs ${CMAKE_MATCH_1})
    else()
      list(APPEND opts ${f})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_COMPILE_DEFINITIONS "${defs}"
    INTERFACE_COMPILE_OPTIONS "${opts}"
    INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()
qk_wx_target(wx::base base)
qk_wx_target(wx::gui core,base)

find_path(MBEDTLS_INCLUDE_DIR mbedtls/sha256.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
add_library(mbedtls::crypto INTERFACE IMPORTED GLOBAL)
set_target_properties(mbedtls::crypto PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${MBEDTLS_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${MBEDCRYPTO_LIBRARY}")

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

find_library(GMP_LIBRARY gmp)
find_path(GMP_INCLUDE_DIR gmp.h)
if(GMP_LIBRARY AND GMP_INCLUDE_DIR)
  add_library(gmp::gmp INTERFACE IMPORTED GLOBAL)
  set_target_properties(gmp::gmp PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${GMP_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${GMP_LIBRARY}")
endif()
find_package(OpenSSL QUIET COMPONENTS Crypto)

# qk_add_tests(NAME name SOURCES ... LIBS ... [GUI])
# One test program per call; every gtest case becomes a ctest entry.
# GUI programs link the GUI test main (a real wxApp, dialogs shown); the
# others link the headless main, which keeps the message boxes off.
# Headless test programs whose code starts threads carry the label
# "unit_threads" instead of "unit" (a ctest -L pattern "unit" takes both;
# test discovery keeps one label per program); the ThreadSanitizer build of
# scripts/test.sh builds them (target thread_tests) and runs -L threads.
set(QK_THREAD_TEST_PROGRAMS primitives_tests engine_tests ecc_tests ecdsa_tests login_tests
    keys_tests signing_tests symmetric_tests ecrypt_tests ecrypt_dialog_tests
    ecrypt_decipher_tests ecrypt_sne_tests)
function(qk_add_tests)
  # SERIAL: the tests type through the X server (wxUIActionSimulator); the
  # keyboard goes to whichever window has the focus, so nothing may run
  # beside them.
  cmake_parse_arguments(T "GUI;SERIAL" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # The test support of the folder's own layer: common's alone for common,
  # the number helpers for bignum, the pools for primitives, and the pools
  # with the engine's taps for every layer from the engine up.
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${rel}")
  if(layer STREQUAL "common")
    set(support qk_testsupport)
  elseif(layer STREQUAL "bignum")
    set(support qk_bignum_testsupport)
  elseif(layer STREQUAL "primitives")
    set(support qk_primitives_testsupport)
  else()
    set(support qk_engine_testsupport)
  endif()
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${support} qk_guitestmain GTest::gtest)
    set(labels gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${support} qk_testmain GTest::gtest)
    set(labels unit)
    if(T_NAME IN_LIST QK_THREAD_TEST_PROGRAMS)
      set(labels unit_threads)
    endif()
  endif()
  target_compile_definitions(${T_NAME} PRIVATE QK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(props LABELS "${labels}")
  # Windows of one program take the focus from those of another on the shared
  # display, and typed keys follow the focus: GUI programs take turns, while
  # headless tests run beside them.
  if(T_GUI)
    list(APPEND props RESOURCE_LOCK x_display)
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 120)
endfunction()
