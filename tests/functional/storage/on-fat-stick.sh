#!/usr/bin/env bash
# Runs the storage's FAT stick tests (the binary given) on a real FAT file
# system mounted through FUSE, as a portable folder on a stick is: fusefat
# answers ENOSYS to a mode change and EPERM to a hard link. A small image is
# made, mounted, handed to the tests in QUILLMET_FAT_FOLDER and unmounted on
# every way out.
#   on-fat-stick.sh <test binary> [gtest arguments]
set -euo pipefail
binary=$1
shift

if [ ! -e /dev/fuse ]; then
    echo "on-fat-stick: /dev/fuse is absent, so no FUSE file system can be mounted; skipped"
    exit 77
fi
for tool in fusefat mkfs.fat fusermount; do
    if ! command -v "$tool" >/dev/null; then
        echo "on-fat-stick: $tool is missing (make deps installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmet-fat-XXXXXX")
mounted=
cleanup() {
    if [ -n "$mounted" ]; then
        fusermount -u "$work/stick" || fusermount -uz "$work/stick" || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

truncate -s 16M "$work/image"
mkfs.fat -n QUILLMET "$work/image" >/dev/null
mkdir "$work/stick"
fusefat -o rw+ "$work/image" "$work/stick" >/dev/null 2>&1
mounted=1
# fusefat returns once it serves the mount; wait until the mount is there.
for _ in $(seq 1 200); do
    if grep -qs " $work/stick fuse" /proc/mounts; then
        break
    fi
    sleep 0.05
done
grep -qs " $work/stick fuse" /proc/mounts || {
    echo "on-fat-stick: the FAT image did not mount" >&2
    exit 1
}

mkdir "$work/stick/data"
QUILLMET_FAT_FOLDER="$work/stick/data" "$binary" "$@"
