# Fuzz targets of the readers of outside input: <layer>/fuzz/, one source
# per target defining LLVMFuzzerTestOneInput and fuzz_write_seeds
# (common/fuzz/fuzz_support.h), its seed corpus in <layer>/fuzz/corpus/<name>/.
#
# qk_add_fuzz(NAME name SOURCES ... LIBS ... [HELPERS layer ...])
#   HELPERS: lower layers whose fuzz/ folders hold helpers the target uses.
#   QK_FUZZ on (clang): the libFuzzer program <name>_fuzz.
#   Otherwise: <name>_replay, the target with the replay driver, and the
#   ctest case fuzz_<name> (label "fuzz") that replays its committed corpus.
function(qk_add_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;HELPERS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${F_NAME})
  if(QK_FUZZ)
    set(exe ${F_NAME}_fuzz)
    add_executable(${exe} ${F_SOURCES})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    set(exe ${F_NAME}_replay)
    add_executable(${exe} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/common/fuzz/replay_main.cpp)
    add_test(NAME fuzz_${F_NAME} COMMAND ${exe} ${corpus})
    set_tests_properties(fuzz_${F_NAME} PROPERTIES LABELS fuzz)
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/common/fuzz
                             ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(h IN LISTS F_HELPERS)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/${h}/fuzz)
  endforeach()
  target_link_libraries(${exe} PRIVATE ${F_LIBS})
endfunction()
