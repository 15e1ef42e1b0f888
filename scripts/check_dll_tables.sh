#!/usr/bin/env bash
# Fails unless the Windows plug-in exports exactly plugMain and SetLogCallback
# and imports nothing but system DLLs.
set -euo pipefail
dll="${1:?usage: check_dll_tables.sh Qimlab_Silkrun.dll}"
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
[ -f "$dll" ] || { echo "FAIL: $dll does not exist"; exit 1; }
dump=$("$objdump" -p "$dll")

exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
if [ "$exports" != "SetLogCallback plugMain " ]; then
  echo "FAIL: exports are '$exports', expected exactly plugMain and SetLogCallback"
  exit 1
fi

status=0
while read -r name; do
  case "${name,,}" in
    kernel32.dll|opengl32.dll|msvcrt.dll|user32.dll|gdi32.dll|api-ms-win-crt-*.dll|ucrtbase.dll) ;;
    *) echo "FAIL: non-system import $name"; status=1 ;;
  esac
done < <(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p')
[ $status -eq 0 ] && echo "PASS: exports plugMain, SetLogCallback; imports only system DLLs"
exit $status
