# Every target of the project compiles with warnings as errors.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)

# GCC 12 at -O3 reports -Wrestrict and -Wmaybe-uninitialized inside libstdc++'s string
# code for copies that cannot overlap or be uninitialised; a Release build optimises at
# -O2, as RelWithDebInfo does, so that it builds with warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
endif()
