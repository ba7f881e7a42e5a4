# Debian packages the build and the tests need; installs the missing ones.
# Sourced by scripts/test and scripts/demo.

VZN_PACKAGES=(
  cmake ninja-build g++ python3 clang libclang-rt-14-dev
  dpkg-dev  # dpkg-shlibdeps, which the Debian package's dependencies come from
  googletest libgtest-dev libbenchmark-dev
  zlib1g-dev libssl-dev
  # opponents of the codec benchmarks in bench/ only; the product never links them
  libdeflate-dev libdeflate-tools libzstd-dev liblzma-dev zstd xz-utils flac libflac-dev
  alsa-utils  # its voice recordings: real speech for the method 5 benchmarks
  time  # peak memory in bench/extract_vs_cp.sh and bench/large_file_memory.sh
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 xvfb xdotool imagemagick
)

vzn_install_deps() {
  local missing=()
  local p
  for p in "${VZN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (install them as root): ${missing[*]}" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# 32-bit Wine, for machines that run 32-bit programs (scripts/test asks first).
vzn_install_wine32() {
  dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed" && return 0
  [ "$(id -u)" -eq 0 ] || { echo "wine32:i386 is missing (install it as root)" >&2; return 1; }
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386 && apt-get update -qq && apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null
}
