# Replays the seed corpus of every fuzz target (tests/data/fuzz_<name>/)
# through its LLVMFuzzerTestOneInput as an ordinary test, built with the normal
# compiler and sanitizers and linked with the layers the target includes.
# Fuzzing itself: scripts/fuzz.sh.
file(GLOB _fz_targets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp")
foreach(src IN LISTS _fz_targets)
    get_filename_component(name "${src}" NAME_WE)
    string(REGEX REPLACE "^fuzz_" "replay_" exe "${name}")
    brc_layers_included_by("${src}" _fz_libs)
    add_executable(${exe} "${src}" "${CMAKE_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp")
    target_link_libraries(${exe} PRIVATE ${_fz_libs} brc_qt)
    brc_use_pch(${exe} core)
    add_test(NAME fuzz_${exe} COMMAND ${exe} "${CMAKE_CURRENT_SOURCE_DIR}/data/${name}")
    set_tests_properties(fuzz_${exe} PROPERTIES LABELS "fuzz" TIMEOUT 300 ENVIRONMENT "${BRC_TEST_ENV}")
endforeach()
