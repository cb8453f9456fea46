#!/usr/bin/env bash
# Makes the release files in dist/: the source tarball, the Debian package, the DOS zip, the
# web page's zip and SHA256SUMS over them, each name with the project's version. Everything
# is built, optimised as the release preset builds, from the tarball's own sources (unpacked
# into build/dist/), so what ships is what the tarball holds: in a git work tree the tracked
# files as they are now, committed or not; outside one (an unpacked tarball) all but the
# builds. QUENLIX_PACKAGE_MAINTAINER ("Name <address>") is the package's Maintainer and must
# be set; QUENLIX_PROJECT_URL, when set, is the project's address for the contact texts.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${QUENLIX_PACKAGE_MAINTAINER:-}" ]; then
    echo 'release.sh: set QUENLIX_PACKAGE_MAINTAINER="Name <address>", the Debian package'"'"'s Maintainer' >&2
    exit 1
fi

version=$(sed -n 's/^project(quenlix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "release.sh: no project version in CMakeLists.txt" >&2
    exit 1
fi
name=quenlix-$version
work=build/dist
sources=$work/src
build=$work/build
dist=dist

needs=(cmake make g++ libncurses-dev seabios dpkg-dev zip g++-multilib emscripten nodejs nasm)
# npm comes with some builds of nodejs (which then conflict with Debian's npm package).
command -v npm >/dev/null || needs+=(npm)
bash scripts/install-deps.sh "${needs[@]}"

rm -rf "$dist" "$work/unpacked"
mkdir -p "$dist" "$work/unpacked"
tarball=$dist/$name.tar.gz
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # A commit of the tracked files as they are (none when nothing changed since HEAD).
    tree=$(git stash create)
    git archive --format=tar.gz --prefix="$name/" -o "$tarball" "${tree:-HEAD}"
else
    tar --sort=name --owner=0 --group=0 --numeric-owner --transform="s|^\.|$name|" \
        --exclude=./build --exclude=./dist --exclude=__pycache__ --exclude=./CMakeUserPresets.json \
        --exclude=./compile_commands.json -czf "$tarball" .
fi
tar -xzf "$tarball" -C "$work/unpacked"

# Only the files that differ, in bytes or mode, are copied over the sources of the last run,
# so that the build folder remakes only what changed; files no longer there go.
unpacked=$work/unpacked/$name
mkdir -p "$sources"
(cd "$unpacked" && find . -type f) | while IFS= read -r file; do
    if ! cmp -s "$unpacked/$file" "$sources/$file" ||
        [ "$(stat -c %a "$unpacked/$file")" != "$(stat -c %a "$sources/$file")" ]; then
        mkdir -p "$(dirname "$sources/$file")"
        cp --preserve=mode "$unpacked/$file" "$sources/$file"
    fi
done
(cd "$sources" && find . -type f) | while IFS= read -r file; do
    [ -e "$unpacked/$file" ] || rm -f "$sources/$file"
done
rm -rf "$work/unpacked"

cmake --preset release -S "$sources" -B "$build" -DBUILD_TESTING=OFF \
    -DQUENLIX_DOS_PROGRAMS=ON -DQUENLIX_WEB_PAGE=ON "-DQUENLIX_PROJECT_URL=${QUENLIX_PROJECT_URL:-}" \
    "-DQUENLIX_PACKAGE_MAINTAINER=$QUENLIX_PACKAGE_MAINTAINER"
cmake --build "$build" -j "$(nproc)"
for made in "$build/dos-programs/QUENLIX.ZIP" "$build/web-page/page/index.html"; do
    if [ ! -f "$made" ]; then
        echo "release.sh: the build did not make $made (see the configure lines above)" >&2
        exit 1
    fi
done

rm -rf "$work/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
cp "$work/package"/quenlix_*.deb "$dist/"
cp "$build/dos-programs/QUENLIX.ZIP" "$dist/quenlix-dos-$version.zip"
# The page in a folder of its own, as a static host serves it.
page=quenlix-web-$version
rm -rf "${work:?}/$page"
cp -r "$build/web-page/page" "$work/$page"
(cd "$work" && zip -q -r -X - "$page") >"$dist/$page.zip"
rm -rf "${work:?}/$page"
(cd "$dist" && sha256sum -- *.tar.gz *.deb *.zip >SHA256SUMS)

echo "Release $version in $dist/:"
ls -l "$dist"
