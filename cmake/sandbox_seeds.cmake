# The sandbox seed documents are embedded byte for byte into the service module (.incbin). The compiler
# does not see them as inputs, so the object depends on them and its command line carries their hash:
# a changed document recompiles it, past the compiler cache too.
set(seed_dir ${CMAKE_SOURCE_DIR}/src/service/sandbox_seeds)
file(GLOB seed_documents ${seed_dir}/*.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${seed_documents})
set(seed_hashes "")
foreach(document IN LISTS seed_documents)
  file(SHA256 ${document} hash)
  string(APPEND seed_hashes ${hash})
endforeach()
string(SHA256 seed_hash "${seed_hashes}")
set(seed_source ${CMAKE_SOURCE_DIR}/src/service/sandbox_seed_documents.cpp)
set_property(SOURCE ${seed_source} APPEND PROPERTY COMPILE_DEFINITIONS
  ZANTEL_SEED_DIR="${seed_dir}" ZANTEL_SEEDS_SHA256="${seed_hash}")
set_property(SOURCE ${seed_source} APPEND PROPERTY OBJECT_DEPENDS ${seed_documents})
