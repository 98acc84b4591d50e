#!/usr/bin/env bash
# Installs the Debian packages of config/debian-packages.txt that are missing,
# then the page's npm packages when the lock file changed since the last install.
# A machine that has everything pays for a dpkg query and two file checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

missing=()
while read -r package; do
    package=${package%%#*}
    package=${package//[[:space:]]/}
    [ -n "$package" ] || continue
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done < "$root/config/debian-packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing Debian packages: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when node_modules is older than the lock file (npm writes its own
# copy of the lock into node_modules/.package-lock.json on every install).
for project in renderer tests/e2e; do
    dir="$root/$project"
    [ -f "$dir/package-lock.json" ] || continue
    marker="$dir/node_modules/.package-lock.json"
    if [ ! -f "$marker" ] || [ "$dir/package-lock.json" -nt "$marker" ] || [ "$dir/package.json" -nt "$marker" ]; then
        (cd "$dir" && npm ci --no-audit --no-fund)
    fi
done
