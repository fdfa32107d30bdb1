# The libFuzzer targets of the file readers, built into fuzz/ of the build folder when
# QUENDREL_FUZZ is on (with CMAKE_CXX_COMPILER=clang++). The libraries are then built with
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer, and with QUENDREL_FUZZING,
# under which Log::die hands a fatal reading error back to the fuzzer; so neither the
# game nor the tests are built in such a folder. Run them with fuzz/run.sh.

set(FUZZ_TARGET_NAMES options theme font fastesttime editorlevel level game)

add_library(quendrel_fuzz_entries STATIC
    ${CMAKE_SOURCE_DIR}/fuzz/FuzzEntries.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/FuzzTree.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/FuzzDeath.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp)
target_link_libraries(quendrel_fuzz_entries PUBLIC quendrel_editor)
# A target's tree goes in TMPDIR, else in the build folder's tmp/ (fuzz/FuzzEntries.h).
target_compile_definitions(quendrel_fuzz_entries PRIVATE
    QUENDREL_TEST_TMPDIR="${QUENDREL_TEST_TMPDIR}")

foreach(name ${FUZZ_TARGET_NAMES})
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/FuzzMain.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE QUENDREL_FUZZ_TARGET="${name}")
    target_link_libraries(fuzz_${name} PRIVATE quendrel_fuzz_entries)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES
        OUTPUT_NAME ${name}
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
