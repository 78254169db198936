#!/usr/bin/env bash
# The Windows executable exists, is a 32-bit i386 PE program, and imports only system DLLs
# (the C++ runtime, libgcc and winpthread are linked in, so a user needs no extra file).
# Usage: check_exe.sh EXE OBJDUMP
set -uo pipefail
exe=$1
objdump=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$exe" ] || fail "$exe is missing (scripts/build-windows builds it)"
header=$("$objdump" -f "$exe") || fail "objdump cannot read $exe"
grep -q "file format pei-i386" <<<"$header" || fail "not a 32-bit PE: $header"
grep -q "architecture: i386" <<<"$header" || fail "not built for i386: $header"

details=$("$objdump" -p "$exe") || fail "objdump cannot read the headers of $exe"
# A GUI program: double-clicking it opens no console window.
grep -q '^Subsystem.*(Windows GUI)' <<<"$details" || fail "not a Windows GUI program"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$details" | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || fail "no import table found"
echo "imports:" $imports
allowed=" kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll winmm.dll msvcrt.dll advapi32.dll "
for dll in $imports; do
  [[ "$allowed" == *" $dll "* ]] || fail "imports $dll, which is not part of Windows"
done
# Drawing and sound must both be there: GL through the system's opengl32, audio through winmm.
for needed in opengl32.dll glu32.dll winmm.dll; do
  grep -qx "$needed" <<<"$imports" || fail "does not import $needed"
done
echo "PASS"
