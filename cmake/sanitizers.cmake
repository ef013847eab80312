# TALKGATE_SANITIZE selects an instrumented build: "address,undefined" or "thread".
set(TALKGATE_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(TALKGATE_SANITIZE)
  add_compile_options(-fsanitize=${TALKGATE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TALKGATE_SANITIZE})
  # COM interfaces cross library boundaries whose type information is private by
  # design (libtalkgate.so exports nothing but its four entry points), so the vptr
  # check cannot match a caller's interface type with the library's own.
  if(TALKGATE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize=vptr)
    add_link_options(-fno-sanitize=vptr)
  endif()
  # GCC warns that ThreadSanitizer does not model the fences Asio uses; the warning
  # is about the tool, not the code.
  if(TALKGATE_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
endif()
