#!/usr/bin/env bash
# Puts Debian's kernel into CACHE without installing it: the image package that
# linux-image-amd64 depends on now is fetched with apt-get download and its kernel alone
# taken out with dpkg-deb, once for each version (other versions in CACHE are removed).
# Prints the kernel's path. The virtual PC's tests boot it; nothing goes to /boot.
# Usage: kernel.sh CACHE
set -euo pipefail

[ "$#" -eq 1 ] || {
    echo "usage: kernel.sh CACHE" >&2
    exit 2
}
cache=$1
mkdir -p "$cache"

unpacked() {
    find "$cache" -mindepth 3 -maxdepth 3 -path '*/boot/vmlinuz-*' | sort -V | tail -n 1
}

package=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^  Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
version=""
[ -z "$package" ] || version=$(apt-cache show --no-all-versions "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)
if [ -z "$version" ]; then
    # Without the archive's package lists, a kernel unpacked before serves.
    found=$(unpacked)
    if [ -z "$found" ]; then
        echo "kernel.sh: apt knows no linux-image-amd64 (apt-get update fetches its lists) and $cache holds no kernel" >&2
        exit 1
    fi
    echo "$found"
    exit 0
fi

name=${package}_$version
if [ ! -d "$cache/$name" ]; then
    work=$(mktemp -d "$cache/.unpacking-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && apt-get download -q "$package=$version")
    mkdir "$work/$name"
    dpkg-deb --fsys-tarfile "$work/"*.deb | tar -x -C "$work/$name" --wildcards './boot/vmlinuz-*'
    find "$cache" -mindepth 1 -maxdepth 1 -not -name "$(basename "$work")" -exec rm -rf {} +
    mv "$work/$name" "$cache/$name"
fi
unpacked
