#!/usr/bin/env bash
# Exits 0 when this machine starts 32-bit x86 Linux programs, 1 when it does
# not. Some kernels are built or booted without IA-32 emulation and refuse
# every such program with "Exec format error"; 32-bit Wine then cannot start
# either. Names and versions do not tell, so this tries: it writes a 96-byte
# static i386 program that only exits with code 42, and starts it.
set -u
probe="$(mktemp "${TMPDIR:-/tmp}/segments-ia32-probe.XXXXXX")" || exit 1
trap 'rm -f "$probe"' EXIT

# ELF header (32-bit, little-endian, executable, Intel 80386, entry 0x08048054),
# one loadable read+execute segment of the whole file at 0x08048000, then the
# code: mov ebx, 42; mov eax, 1 (exit); int 0x80.
printf '%b' \
  '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
  '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
  '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
  '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08' \
  '\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00' \
  '\x00\x10\x00\x00\xbb\x2a\x00\x00\x00\xb8\x01\x00\x00\x00\xcd\x80' \
  >"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
[ $? -eq 42 ]
