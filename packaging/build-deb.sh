#!/usr/bin/env bash
# Builds the Debian package from the tree: a release build of its own, with
# Debian's hardening flags, the installed program's data folder and neither
# tests nor automation, then CPack's DEB generator over what it installs.
#   build-deb.sh <build folder> <output folder>
# The package lands in the output folder as quillmet_<version>_<arch>.deb,
# the only package of that name there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
cd "$root"

# dpkg-buildflags gives the flags Debian builds its own packages with
# (stack protector, fortified functions, read-only relocations bound at
# start); -g is left out, since the binary is stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cppflags=$(dpkg-buildflags --get CPPFLAGS)
# The optimisation is Debian's too (-O2 from dpkg-buildflags): g++ 12 at -O3
# warns about overlapping copies inside std::string that cannot happen, and
# the build treats warnings as errors.
# Configured every time: a folder configured earlier with other options
# takes this build's options again, and an unchanged one costs a moment.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DQUILLMET_INSTALLED=ON -DQUILLMET_TESTS=OFF -DQUILLMET_AUTOMATION=OFF \
    -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --target quillmet

# CPack works in a folder of its own inside the build folder; only the
# package itself is moved to the output folder.
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/quillmet_*.deb
mv "$build"/cpack/quillmet_*.deb "$out"/
ls "$out"/quillmet_*.deb
