#!/usr/bin/env bash
# Checks the form of a Windows program without running it, from its headers:
#   check-windows-program.sh OBJDUMP PROGRAM FORMAT
# FORMAT is objdump's name for the expected file format (pei-i386 for a PE32
# program for Intel 80386, pei-x86-64 for PE32+). The program must be a
# console program, linked at image base 0x00400000 without dynamic base or
# high-entropy addresses (so that code locations equal the addresses in the
# file), and import from the system's own DLLs only: no C runtime. It prints
# the functions it imports from each DLL.
set -u
readonly allowed_dlls="ADVAPI32.dll KERNEL32.dll USER32.dll"
objdump="$1" program="$2" format="$3"

headers="$("$objdump" -p "$program")" || { echo "$program: not readable as a Windows program"; exit 1; }
field() { awk -v name="$1" '$1 == name { print $2; exit }' <<<"$headers"; }
fail() { echo "$program: $*"; failed=1; }
failed=0

# One line per imported DLL: its name, then the functions taken from it
# (by name, or "ordinal N").
imports() {
  awk '
    /^\tDLL Name:/ { if (dll != "") print dll names; dll = $3; names = ""; listing = 0; next }
    dll != "" && /^\tvma:/ { listing = 1; next }
    listing && /^\t[0-9a-fA-F]+\t/ { names = names " " ($3 != "" ? $3 : "ordinal " $2); next }
    listing && /^$/ { listing = 0 }
    END { if (dll != "") print dll names }
  ' <<<"$headers"
}

grep -q "file format $format\$" <<<"$headers" || fail "file format is not $format"
[ "$(field Subsystem)" = 00000003 ] || fail "not a console (CUI) program"
[ $((16#$(field ImageBase))) = $((0x400000)) ] || fail "image base is $(field ImageBase), not 0x00400000"
characteristics=$((16#$(field DllCharacteristics)))
(( characteristics & 0x40 )) && fail "linked with dynamic base"
(( characteristics & 0x20 )) && fail "linked with high-entropy addresses"
imported="$(imports)"
while read -r dll functions; do
  [ -n "$dll" ] || continue
  echo "$program imports from $dll:${functions:+ $functions}"
  [[ " ${allowed_dlls^^} " == *" ${dll^^} "* ]] || fail "imports from $dll (only $allowed_dlls are expected)"
done <<<"$imported"

[ "$failed" = 0 ] && echo "$program: $format console program at 0x00400000, imports within: $allowed_dlls"
exit "$failed"
