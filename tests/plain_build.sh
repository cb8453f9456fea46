#!/usr/bin/env bash
# The plain build of someone who only wants the programs, as on a machine with nothing but
# cmake, g++ and libncurses-dev: this machine's programs seen through a PATH without those
# of the test packages, GoogleTest and Python's finders off, and a g++ that, as without
# g++-multilib, makes no 16-bit code. Configure must name in one line the tests it leaves
# out and the packages that bring them; the build and cmake --install (into a staging
# folder, by DESTDIR) must give working programs. WORK is made and removed here.
# Usage: plain_build.sh SOURCE WORK
set -euo pipefail

source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    [ ! -f "$work/configure.log" ] || sed 's/^/  configure | /' "$work/configure.log"
    exit 1
}

# The programs of the packages that only the tests need, as the configure looks for them.
hidden=" tmux python3 nasm valgrind dosbox Xvfb xdotool import qemu-system-i386 qemu-system-x86_64 mandoc man node npm chromium
 lintian zip dpkg-shlibdeps busybox g++ "
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
    for path in "$dir"/*; do
        name=${path##*/}
        [[ $hidden == *[[:space:]]"${name}"[[:space:]]* ]] || [ -e "$work/bin/$name" ] || ln -s "$path" "$work/bin/$name"
    done
done
cat >"$work/bin/g++" <<'WRAPPER'
#!/bin/sh
for arg; do
    case $arg in -m16 | -m32) echo "g++: no 16-bit or 32-bit code here (that needs g++-multilib)" >&2 && exit 1 ;; esac
done
exec /usr/bin/g++ "$@"
WRAPPER
chmod +x "$work/bin/g++"

plain() {
    env PATH="$work/bin" "$@"
}
plain cmake -S "$source" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    >"$work/configure.log" 2>&1 || fail "configure"
grep '^-- Tests left out: ' "$work/configure.log" || fail "configure names no test left out"
[ "$(grep -c 'left out\|not built' "$work/configure.log")" -eq 1 ] || fail "more than one line on what is left out"
expected="-- Tests left out: unit tests (libgtest-dev); end-to-end tests (python3, tmux, valgrind); release tests"
expected+=" (python3, mandoc, man-db, dpkg-dev, lintian); the DOS programs and their tests (g++-multilib);"
expected+=" virtual-PC tests (python3, qemu-system-x86, busybox-static); the web page and its tests (g++-multilib, nodejs,"
expected+=" npm, nasm, chromium)"
grep -qxF -- "$expected" "$work/configure.log" || fail "the line is not: $expected"

plain cmake --build "$work/build" -j 4 >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "build"; }
DESTDIR="$work/stage" plain cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "install"; }
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$work/build/CMakeCache.txt")
for file in bin/quenchip bin/quenlow share/man/man1/quenchip.1.gz share/man/man1/quenlow.1.gz share/doc/quenlix/README.md; do
    [ -e "$work/stage$prefix/$file" ] || fail "cmake --install put no $prefix/$file"
done
for program in quenchip quenlow; do
    "$work/stage$prefix/bin/$program" --version | grep -q "^$program (Quenlix) " || fail "the installed $program does not run"
done
echo "built and installed under $prefix (staged), with the tests left out said in one line"
