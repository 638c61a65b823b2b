#!/usr/bin/env bash
# Installs every toolchain and test tool that the targets need, from Debian's
# packages. Run as root.
set -eu
cd "$(dirname "$0")/.." || exit 1
export DEBIAN_FRONTEND=noninteractive
# The style tools: clang-format and clang-tidy of the version that the
# Makefile and the checks use, black and flake8 for the Python code, and
# the shell scripts' checker.
clang_tools="$(cat tools/clang-tools-version)"
# LLVM's major version for the WebAssembly build and the proofs.
llvm="$(cat tools/llvm-version)"
# aarch64: MPFR for the target, the reference of its extended arithmetic
# tests, and musl, the C library of its program as of the native one.
# On a machine of another processor (an arm64 or s390x one, or a Debian
# root of it under qemu-user-static): what `make check` builds and runs
# there, its own compiler, musl and the unit tests' libraries.
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends \
    g++ cmake ninja-build make python3 git \
    googletest libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev \
    musl-tools musl-dev binutils strace mandoc man-db >/dev/null
  echo "dependencies installed"
  exit 0
fi
dpkg --add-architecture arm64
# armhf, i386, ppc64el, s390x: the same, each with Debian's cross compiler
# (whose C library the glibc trees link statically) and qemu-user; its
# static form is the one the test launcher starts (tests/launcher), and
# with binfmt-support it runs a Debian root of that processor. riscv64
# has its cross compiler and C library but no packages in this release's
# archive, so no musl and no MPFR: its program is static on glibc, and its
# unit tests leave the MPFR comparisons out. i386's programs use the
# i686-linux-gnu cross compiler too, so that every 32-bit tree is built alike.
# The armhf program itself is ARMv6 code, built with the armel toolchain on
# musl-dev:armel (cmake/arm-linux-musleabi.cmake says why).
for arch in armhf armel ppc64el s390x; do dpkg --add-architecture "$arch"; done
# win32: the tests run the 32-bit Windows program under Wine, whose 32-bit
# part comes from the i386 architecture. Where the kernel refuses 32-bit
# programs, they run in a small virtual machine instead, made once with
# debootstrap and mkfs.ext4 and started with qemu-system-x86_64. win64: the
# 64-bit Windows program runs under wine64, which installs beside it.
# wasm: clang builds the WebAssembly module against Debian's wasi-libc and
# libc++ for wasm32-wasi, wasm-ld (lld) links it, and LLVM's tools
# (llvm-addr2line, llvm-strip) read and strip it; Node's own WASI runs it.
# Packages: mandoc lints the manual page (and renders it to HTML for the
# zips), man renders it, lintian checks each .deb, and CPack's split of the
# debug symbols asks file which files are programs. `make prove`: the z3
# solver with its Python module (for /usr/bin/python3), cvc5, the second
# solver, and CaDiCaL, which solves the clauses z3 bit-blasts; it also uses clang and LLVM (opt, llvm-extract) from above.
dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build make python3 \
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev \
  g++-aarch64-linux-gnu qemu-user qemu-user-static binfmt-support libmpfr-dev:arm64 libgmp-dev:arm64 \
  musl-tools musl-dev musl-dev:arm64 \
  g++-arm-linux-gnueabihf libmpfr-dev:armhf libgmp-dev:armhf \
  g++-arm-linux-gnueabi musl-dev:armel \
  g++-i686-linux-gnu musl-dev:i386 libmpfr-dev:i386 libgmp-dev:i386 \
  g++-powerpc64le-linux-gnu musl-dev:ppc64el libmpfr-dev:ppc64el libgmp-dev:ppc64el \
  g++-s390x-linux-gnu musl-dev:s390x \
  g++-riscv64-linux-gnu \
  clang "libclang-rt-$llvm-dev" \
  g++-mingw-w64-i686 wine wine32:i386 \
  debootstrap qemu-system-x86 e2fsprogs \
  g++-mingw-w64-x86-64-posix wine64 \
  "clang-$llvm" "lld-$llvm" "llvm-$llvm" wasi-libc "libc++-$llvm-dev-wasm32" "libc++abi-$llvm-dev-wasm32" \
  "libclang-rt-$llvm-dev-wasm32" nodejs \
  binutils strace valgrind \
  mandoc man-db lintian file \
  z3 python3-z3 cvc5 cadical \
  "clang-format-$clang_tools" "clang-tidy-$clang_tools" black flake8 shellcheck >/dev/null
# s390x's MPFR: apt cannot install libmpfr-dev:s390x, since the archive's
# libc6:s390x is older than the host's libc6 and multiarch wants one
# version. Its static libraries need only the cross compiler's C library, so
# Debian's packages are unpacked under a root of their own, where
# cmake/mpfr.cmake looks for them.
unpack_target_packages() {
  local root=/opt/segments/target-packages scratch
  scratch="$(mktemp -d)"
  chmod 755 "$scratch"
  (cd "$scratch" && apt-get download -qq "$@")
  mkdir -p "$root"
  for deb in "$scratch"/*.deb; do dpkg-deb -x "$deb" "$root"; done
  rm -rf "$scratch"
}
unpack_target_packages libmpfr-dev:s390x libgmp-dev:s390x
# The page: Debian's chromium for its browser test and benchmark, with a
# font for its text; node and npm, the machine's own where it has them,
# else Debian's. Then the npm packages that package-lock.json pins (the WASI
# shim, esbuild, playwright-core, prettier, eslint), which bring no browser.
apt-get install -y -qq --no-install-recommends chromium fonts-dejavu-core >/dev/null
command -v npm >/dev/null || apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
npm ci --no-audit --no-fund
echo "dependencies installed"
