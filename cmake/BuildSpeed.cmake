# Build speed, set for every target so that new files and folders get it without anything of
# their own. Measured on two cores, precompiled headers saved nothing once the sources compile in
# batches, so there are none.

# Each target compiles its sources in batches of eight: the heavy headers and their templates
# (JSON, Qt, GoogleTest) are compiled once per batch instead of once per file. Names at file scope
# (anonymous namespaces, statics, using-directives) must therefore differ between the files of a
# folder: whichever files end up in one batch, they must compile together.
option(TAVRINE_UNITY "Compile each target's sources in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD ${TAVRINE_UNITY})
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
if(TAVRINE_UNITY)
  # A test fixture in an anonymous namespace is fine in its own file; in a batch the compiler
  # takes the file for a header and warns.
  add_compile_options(-Wno-subobject-linkage)
endif()

# Line tables are enough for backtraces and sanitizer reports, and far cheaper than full debug info.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAVRINE_HAVE_LLD)
if(TAVRINE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
