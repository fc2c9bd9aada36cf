# Sourced by test.sh and package.sh: the compiler and linker flags Debian builds its own
# packages with (hardened), so the build the suite tests is the build that is packaged.
#   hardened_flags ROOT   fills the array `hardened` with CMake cache settings
hardened_flags() {
  local cxx ld
  cxx=$(cd "$1" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
  cxx+=" "$(cd "$1" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
  ld=$(cd "$1" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
  hardened=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=$cxx" "-DCMAKE_EXE_LINKER_FLAGS=$ld")
}
