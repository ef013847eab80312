# TALKGATE_SANITIZE selects an instrumented build: "address,undefined" or "thread".
set(TALKGATE_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(TALKGATE_SANITIZE)
  add_compile_options(-fsanitize=${TALKGATE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TALKGATE_SANITIZE})
  # GCC warns that ThreadSanitizer does not model the fences Asio uses; the warning
  # is about the tool, not the code.
  if(TALKGATE_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
endif()
