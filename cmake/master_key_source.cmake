# cmake -DPUBLIC=<258-byte record> -DOUTPUT=<source> -P master_key_source.cmake
# Turns a master public-key record into the engine's built-in key.
file(READ "${PUBLIC}" hex HEX)
string(LENGTH "${hex}" digits)
if(NOT digits EQUAL 516)
  message(FATAL_ERROR "master key ${PUBLIC}: a 258-byte public-key record is needed")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.new"
  "// Generated from the build's master public key; do not edit.\n"
  "#include \"crypto/rsa.h\"\n\n"
  "namespace vzn {\n\n"
  "extern const RsaPublicKey kBuiltInMasterKey;\n"
  "const RsaPublicKey kBuiltInMasterKey = {${bytes}};\n\n"
  "}  // namespace vzn\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
