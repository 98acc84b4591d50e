#!/usr/bin/env bash
# Checks the Debian package without installing it: its name, fields and file
# list, that its copyright file names every third-party part of the program
# (check-copyright.mjs), that every shared library of the program is covered by a dependency,
# lintian, that apt could install it here with its dependencies, and the
# packaged program itself, unpacked into a scratch folder and started on a
# private desktop, where it must keep its data in the temporary HOME.
#   check-package.sh <package .deb> <project version>
set -euo pipefail
if [ $# -ne 2 ] || [ ! -f "$1" ]; then
    echo "usage: check-package.sh <one quillmet_<version>_<arch>.deb> <version> (got: $*)" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
version=$2
scratch=$(mktemp -d /tmp/quillmet-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

failed=0
fail() {
    echo "package: $*" >&2
    failed=1
}
field() { dpkg-deb --field "$deb" "$1"; }

# Name and fields.
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quillmet_${version}_${arch}.deb" ] ||
    fail "file name $(basename "$deb") is not quillmet_${version}_${arch}.deb"
[ "$(field Package)" = quillmet ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
# The synopsis is the metainfo's summary.
summary=$(sed -n 's:.*<summary>\(.*\)</summary>.*:\1:p' \
    "$here/../../resources/app.quillmet.Quillmet.metainfo.xml.in")
[ "$(field Description | head -n 1)" = "$summary" ] ||
    fail "the description's first line is not the metainfo's summary '$summary'"

# Exactly these files, each with the mode and owner a package should give.
LC_ALL=C sort >"$scratch/expected-files" <<'EOF'
-rwxr-xr-x root/root ./usr/bin/quillmet
-rw-r--r-- root/root ./usr/share/applications/app.quillmet.Quillmet.desktop
-rw-r--r-- root/root ./usr/share/doc/quillmet/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quillmet/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/22x22/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/24x24/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/512x512/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/app.quillmet.Quillmet.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/app.quillmet.Quillmet.svg
-rw-r--r-- root/root ./usr/share/man/man1/quillmet.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/app.quillmet.Quillmet.metainfo.xml
EOF
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort >"$scratch/files"
if ! diff -u "$scratch/expected-files" "$scratch/files" >"$scratch/files.diff"; then
    fail "its files differ from the expected list (- expected, + in the package):"
    cat "$scratch/files.diff" >&2
fi
dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root") {print}' \
    >"$scratch/odd-folders"
[ ! -s "$scratch/odd-folders" ] || fail "folders not 0755 root/root: $(cat "$scratch/odd-folders")"

# No maintainer scripts and no configuration files: removing the package
# then takes away everything it brought, and nothing is left to purge.
dpkg-deb --control "$deb" "$scratch/control"
control_members=$(cd "$scratch/control" && ls | sort | tr '\n' ' ')
[ "$control_members" = "control md5sums " ] ||
    fail "the control part holds '$control_members', not just control and md5sums"

dpkg-deb --extract "$deb" "$scratch/root"
# The copyright file names every third-party part compiled or built into
# the program, each under its own licence.
node "$here/check-copyright.mjs" "$scratch/root/usr/share/doc/quillmet/copyright" "$here/../.." ||
    fail "the copyright file misses a part of the program (above)"
(cd "$scratch/root" && md5sum --check --quiet "$scratch/control/md5sums") ||
    fail "the md5sums do not match the files"
program="$scratch/root/usr/bin/quillmet"
sections=$(readelf --sections "$program")
dynamic=$(readelf --dynamic "$program")
if grep -q '\.debug_\|\.symtab' <<<"$sections"; then
    fail "the program is not stripped"
fi
# Built with Debian's hardening flags: position independent, relocations
# read-only and bound at start, the stack protector linked in.
grep -q 'Flags:.*NOW.*PIE' <<<"$dynamic" || fail "the program is not PIE bound now"
grep -q GNU_RELRO <<<"$(readelf --program-headers "$program")" || fail "the program has no read-only relocations"
grep -q __stack_chk_fail <<<"$(nm --dynamic "$program")" || fail "the program has no stack protector"

# Depends: every library the program links to comes from a package that
# Depends names, with the least version its symbols need (dpkg-shlibdeps).
depends=$(field Depends)
depends_names=" $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/[[:space:]]//g' | tr '\n' ' ')"
grep -q 'libc6 (>= ' <<<"$depends" || fail "Depends has no least version of libc6: $depends"
ldconfig -p >"$scratch/libraries"
while read -r soname; do
    path=$(awk -v name="$soname" '$1 == name {print $NF; exit}' "$scratch/libraries")
    if [ -z "$path" ]; then
        fail "the library $soname is not on this machine"
        continue
    fi
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
    owner=${owner%%:*}
    case "$depends_names" in
    *" $owner "*) ;;
    *) fail "$soname comes from '$owner', which Depends does not name: $depends" ;;
    esac
done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
case "$depends" in
*-dev*) fail "Depends names a development package: $depends" ;;
esac
case "$depends_names" in
*" fonts-dejavu-core "*) ;;
*) fail "Depends does not name fonts-dejavu-core, the face of the page's figures: $depends" ;;
esac
case "$depends_names" in
*" fonts-noto-color-emoji "*) ;;
*) fail "Depends does not name fonts-noto-color-emoji, the face of the goal's and the title's signs: $depends" ;;
esac
[ "$(field Recommends)" = xdg-utils ] || fail "Recommends is '$(field Recommends)', not xdg-utils"
[ "$failed" -eq 0 ] || exit 1

# lintian: neither errors nor warnings. What it still says is information
# only (the .comment section that the toolchain's own objects bring, words in
# the binary that look misspelt to it), printed for whoever reads the log.
if ! lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian" 2>&1; then
    cat "$scratch/lintian" >&2
    fail "lintian reports errors or warnings"
    exit 1
fi
grep -v '^running with root privileges' "$scratch/lintian" || true

# apt resolves its dependencies against this machine's package lists. A
# machine that never read them (a fresh container) reads them first.
if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
# The simulation starts from a machine with nothing installed (an empty
# dpkg status), so it shows that every dependency, down to the last, comes
# from the archive, and it reads the same whatever this machine has
# installed, this package included. No locks: a simulation changes nothing.
: >"$scratch/empty-status"
if ! apt-get install --simulate -o Debug::NoLocking=1 -o Dir::State::status="$scratch/empty-status" \
    "$deb" >"$scratch/apt" 2>&1; then
    tail -n 20 "$scratch/apt" >&2
    fail "apt cannot install the package here"
    exit 1
fi
grep -q "^Inst quillmet " "$scratch/apt" || {
    tail -n 20 "$scratch/apt" >&2
    fail "apt's simulation does not install quillmet"
    exit 1
}

# The packaged program itself, started from the unpacked tree.
"$here/../support/with-desktop.sh" "$here/run-packaged-program.sh" "$scratch/root"
echo "package valid: $(basename "$deb")"
