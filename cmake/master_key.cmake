# The engine's master public key, the trust anchor of signed archives.
#   -DVZN_MASTER_KEY=FILE   a 258-byte public-key record to build in.
# Without it the first native build makes a key pair in build/master_key/,
# which every preset of the tree shares (so that a signer certified with it
# verifies in every stub): master.key (the private key, owner-only, for
# certifying signers) and master.pub; later builds keep it. Cross builds
# cannot run the generator and take the pair that a native build made. No
# private key belongs in the sources.
set(VZN_MASTER_KEY "" CACHE FILEPATH "258-byte master public-key record to build in")
set(VZN_MASTER_KEY_DIR "${PROJECT_SOURCE_DIR}/build/master_key" CACHE PATH "where a generated master key pair lives")

set(master_dir "${VZN_MASTER_KEY_DIR}")
set(master_source "${CMAKE_BINARY_DIR}/master_key_data.cpp")
file(MAKE_DIRECTORY "${master_dir}")

if(VZN_MASTER_KEY)
  set(master_public "${VZN_MASTER_KEY}")
elseif(CMAKE_CROSSCOMPILING)
  set(master_public "${master_dir}/master.pub")
  if(NOT EXISTS "${master_public}")
    message(FATAL_ERROR "no master key in ${master_dir}: build the native preset first (it makes the pair), "
                        "or pass -DVZN_MASTER_KEY=FILE")
  endif()
else()
  set(master_public "${master_dir}/master.pub")
  # Built from the key sources alone: the pack library depends on the
  # engine, which needs this key first.
  set(keys "${PROJECT_SOURCE_DIR}/src/pack/keys")
  add_executable(vzn_master_keygen "${PROJECT_SOURCE_DIR}/src/tools/master_keygen.cpp" "${keys}/rsa_keygen.cpp"
                 "${keys}/rsa_private.cpp" "${keys}/key_files.cpp"
                 "${PROJECT_SOURCE_DIR}/src/fs/owner_only_file_posix.cpp")
  target_link_libraries(vzn_master_keygen PRIVATE vzn_crypto vzn_sys)
  add_custom_command(OUTPUT "${master_public}"
                     COMMAND $<TARGET_FILE:vzn_master_keygen> "${master_dir}"
                     COMMENT "Making the master key pair" VERBATIM)
endif()

add_custom_command(OUTPUT "${master_source}"
                   COMMAND "${CMAKE_COMMAND}" -DPUBLIC=${master_public} -DOUTPUT=${master_source}
                           -P "${CMAKE_CURRENT_LIST_DIR}/master_key_source.cmake"
                   DEPENDS "${master_public}" "${CMAKE_CURRENT_LIST_DIR}/master_key_source.cmake" VERBATIM)
add_library(vzn_master_key STATIC "${master_source}")
target_include_directories(vzn_master_key PRIVATE "${PROJECT_SOURCE_DIR}/src")
