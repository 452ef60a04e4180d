# The fuzz tier: the five fuzzers built once in their own tree (build/fuzz), then each run for
# a bounded time over its corpus seeded with our fixtures. Any crash, sanitizer report, timeout
# or running out of memory fails its test; without clang the tier is skipped.
set(fuzz_tree ${CMAKE_BINARY_DIR}/fuzz)
add_test(NAME fuzz_build COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh build ${fuzz_tree})
set_tests_properties(fuzz_build PROPERTIES LABELS fuzz TIMEOUT 1800 SKIP_RETURN_CODE 77
                     FIXTURES_SETUP fuzzers)
foreach(target rtf catalogue plaintext jpeg metafile)
  add_test(NAME fuzz_${target}
           COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh run ${fuzz_tree} ${target}_fuzzer 45)
  set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz TIMEOUT 300 SKIP_RETURN_CODE 77
                       FIXTURES_REQUIRED fuzzers)
endforeach()
