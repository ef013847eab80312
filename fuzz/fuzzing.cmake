# TALKGATE_FUZZ builds the libFuzzer targets of fuzz/: every library compiled with
# coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# executables linked with libFuzzer's driver. Clang only; the preset "fuzz" sets it up.
option(TALKGATE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(NOT TALKGATE_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TALKGATE_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++-14), not ${CMAKE_CXX_COMPILER_ID}")
endif()
if(TALKGATE_SANITIZE)
  message(FATAL_ERROR "TALKGATE_FUZZ brings its own sanitizers; leave TALKGATE_SANITIZE empty")
endif()

# -O1 keeps the executions fast while the sanitizers still see every access; asserts stay on.
add_compile_options(-O1 -g -fno-omit-frame-pointer -fno-sanitize-recover=all
                    -fsanitize=fuzzer-no-link,address,undefined)
add_link_options(-fsanitize=address,undefined)
