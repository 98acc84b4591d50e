#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a Linux desktop
# reads from it: the desktop entry, the AppStream metainfo that names it as
# its launchable, and the icons (scalable and every drawn size), each under
# the application identifier; and beside them the manual page, the copyright
# file and the changelog.
#   check-installed-files.sh <build folder> <project version>
set -euo pipefail
build=$(realpath "$1")
version=$2
prefix=$(mktemp -d /tmp/quillmet-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
id=app.quillmet.Quillmet

failed=0
expect_file() {
    if [ ! -f "$1" ]; then
        echo "missing after install: ${1#"$prefix"/}"
        failed=1
    fi
}
expect_file "$prefix/bin/quillmet"
expect_file "$share/applications/$id.desktop"
expect_file "$share/metainfo/$id.metainfo.xml"
expect_file "$share/icons/hicolor/scalable/apps/$id.svg"
expect_file "$share/man/man1/quillmet.1.gz"
expect_file "$share/doc/quillmet/copyright"
expect_file "$share/doc/quillmet/changelog.gz"
for size in 16 22 24 32 48 64 128 256 512; do
    expect_file "$share/icons/hicolor/${size}x${size}/apps/$id.png"
done
[ "$failed" -eq 0 ] || exit 1

desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
# The whole tree: the metainfo's launchable must be the desktop entry that
# was installed beside it.
appstreamcli validate-tree --no-net "$prefix"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml"
grep -q '<name>Quillmet</name>' "$share/metainfo/$id.metainfo.xml"
# The release is the version the build was configured with, the same one
# the program answers to get_app_version.
if ! grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml"; then
    echo "the metainfo's release is not the project's version $version"
    exit 1
fi
echo "installed files valid"
