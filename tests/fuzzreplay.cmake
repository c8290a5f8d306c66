# Replays the seed corpus of every fuzz target (tests/data/fuzz_<name>/)
# through its LLVMFuzzerTestOneInput as an ordinary test, built with the normal
# compiler and sanitizers. Fuzzing itself: scripts/fuzz.sh.
get_property(_fz_layers GLOBAL PROPERTY BRC_LAYERS)
set(_fz_libs)
foreach(_l IN LISTS _fz_layers)
    string(REPLACE "/" "_" _t "${_l}")
    list(APPEND _fz_libs brc_${_t})
endforeach()

file(GLOB _fz_targets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp")
foreach(src IN LISTS _fz_targets)
    get_filename_component(name "${src}" NAME_WE)
    string(REGEX REPLACE "^fuzz_" "replay_" exe "${name}")
    add_executable(${exe} "${src}" "${CMAKE_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp")
    target_link_libraries(${exe} PRIVATE ${_fz_libs} Qt6::Gui)
    add_test(NAME fuzz_${exe} COMMAND ${exe} "${CMAKE_CURRENT_SOURCE_DIR}/data/${name}")
    set_tests_properties(fuzz_${exe} PROPERTIES LABELS "fuzz" TIMEOUT 300 ENVIRONMENT "${BRC_TEST_ENV}")
endforeach()
