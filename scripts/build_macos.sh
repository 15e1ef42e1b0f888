#!/usr/bin/env bash
# Cross-builds Qimlab_Silkrun.bundle for macOS, universal (arm64 and x86_64),
# on Linux. CMake runs it (target silkrun_macos) with the plug-in's own source
# list, so the Mac binary is made of exactly what the Linux one is, with the
# macOS GL lookup in place of the POSIX one.
#
# zig compiles (it carries macOS's headers, libSystem's stubs and a libc++ it
# builds for each target); LLVM's Mach-O linker links, because zig 0.11's own
# makes neither an MH_BUNDLE nor a binary with only the chosen exports; LLVM's
# lipo joins the slices. The linker is LLVM 16's, zig 0.11's own LLVM: LLVM
# 14's copies x86_64's __eh_frame without moving each entry's code address
# along with the code, so C++ exceptions would unwind through the wrong rules.
#
# usage: build_macos.sh OUT_DIR SOURCE_ROOT GENERATED_DIR VERSION SOURCE...
# Environment: SILKRUN_ZIG, SILKRUN_LD64, SILKRUN_LIPO (the tools), SILKRUN_JOBS.
set -euo pipefail
out=$1 root=$2 generated=$3 version=$4
shift 4
sources=("$@")
zig=${SILKRUN_ZIG:-zig}
ld64=${SILKRUN_LD64:-ld64.lld-16}
lipo=${SILKRUN_LIPO:-llvm-lipo-14}
jobs=${SILKRUN_JOBS:-5}
zig_lib=$(dirname "$(readlink -f "$zig")")/lib
# zig's cache holds the libc++ it builds per target: kept in the build folder.
export ZIG_GLOBAL_CACHE_DIR=$out/zig-cache ZIG_LOCAL_CACHE_DIR=$out/zig-cache

# arch, zig target, minimum macOS. 11 for both: zig 0.11 carries macOS's
# headers from 11 on only (for 10.15 its libc++ misses aligned_alloc).
minimum=11.0
slices=("arm64 aarch64-macos.$minimum" "x86_64 x86_64-macos.$minimum")
# The flags of the Linux Release build, and its hidden visibility.
cxx_flags=(-std=c++17 -O3 -DNDEBUG -fPIC -fvisibility=hidden -fvisibility-inlines-hidden
           -Wall -Wextra -Werror -I"$root" -I"$generated")

build_slice() {
  local arch=$1 target=$2
  local objects=$out/$arch
  # Rebuilt whole: a source taken off the list leaves no object behind.
  rm -rf "$objects"
  mkdir -p "$objects"
  # Each source to its own object, numbered so two files of one name never meet.
  local pids=() index=0 source
  for source in "${sources[@]}"; do
    index=$((index + 1))
    case $source in /*) ;; *) source=$root/$source ;; esac
    "$zig" c++ -target "$target" "${cxx_flags[@]}" -c "$source" \
      -o "$objects/$index-$(basename "$source" .cpp).o" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  done
  for pid in "${pids[@]}"; do wait "$pid"; done

  # The libc++ and libc++abi archives zig builds for this target, found where
  # its own link of a small C++ program says they are.
  printf '#include <string>\nint probe(int n) { return static_cast<int>(std::to_string(n).size()); }\n' \
    >"$objects/probe.cpp"
  local link_line
  link_line=$(ZIG_VERBOSE_LINK=1 "$zig" c++ -target "$target" -shared "$objects/probe.cpp" \
                -o "$objects/probe.dylib" 2>&1 | grep -E '(^| )ld ')
  local libcxx libcxxabi
  libcxx=$(tr ' ' '\n' <<<"$link_line" | grep '/libc++\.a$')
  libcxxabi=$(tr ' ' '\n' <<<"$link_line" | grep '/libc++abi\.a$')

  # Apple Silicon runs only signed code; an ad-hoc signature on x86_64 too.
  # One commit links to the same bytes in any folder on any machine: -S leaves
  # out the debug map (it names each object's path and time), and one thread
  # because the linker hashes the file for its UUID in one piece per thread.
  "$ld64" -arch "$arch" -platform_version macos "$minimum" 11.0 -bundle -dead_strip -S --threads=1 \
    -exported_symbol _plugMain -exported_symbol _SetLogCallback -adhoc_codesign \
    "$objects"/[0-9]*.o "$libcxxabi" "$libcxx" "$zig_lib/libc/darwin/libSystem.11.tbd" \
    -o "$out/Qimlab_Silkrun-$arch"
}

for slice in "${slices[@]}"; do
  # shellcheck disable=SC2086
  build_slice $slice
done

bundle=$out/Qimlab_Silkrun.bundle
rm -rf "$bundle"
mkdir -p "$bundle/Contents/MacOS"
"$lipo" -create "$out/Qimlab_Silkrun-arm64" "$out/Qimlab_Silkrun-x86_64" \
  -output "$bundle/Contents/MacOS/Qimlab_Silkrun"
cat >"$bundle/Contents/Info.plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleDevelopmentRegion</key>
	<string>en</string>
	<key>CFBundleExecutable</key>
	<string>Qimlab_Silkrun</string>
	<key>CFBundleIdentifier</key>
	<string>com.qimlab.silkrun</string>
	<key>CFBundleInfoDictionaryVersion</key>
	<string>6.0</string>
	<key>CFBundleName</key>
	<string>Silkrun</string>
	<key>CFBundlePackageType</key>
	<string>BNDL</string>
	<key>CFBundleShortVersionString</key>
	<string>$version</string>
	<key>CFBundleVersion</key>
	<string>$version</string>
	<key>LSMinimumSystemVersion</key>
	<string>$minimum</string>
</dict>
</plist>
EOF
