#!/usr/bin/env bash
# Runs scripts/package.sh in a fresh clone of the commit under test, with a
# stray build folder and an untracked preset planted in the clone, and checks
# what a user would download: each archive holds exactly the release's files
# (the parameter guide with every strip it shows among them),
# the checksums verify, the unpacked Linux fxhost renders a preset by name with
# the plug-in beside it on a machine without GLFW and Debian's stb library,
# the Linux binaries need no library beyond the C and C++ runtimes and GL, and
# INSTALL.txt states the glibc they need; install-obs.sh installs the OBS
# filter into a home of its own, real OBS records the effect with it, and the
# uninstall removes it; the packaged DLL's version resource and tables are right;
# the Mac zip's bundle is the universal MH_BUNDLE its own check wants, and its
# INSTALL.txt says how to install it and that no Mac has run it yet.
#
# usage: check_package.sh REPOSITORY PICTURE_TOOL OBS XVFB
set -euo pipefail
repo=$(cd "$1" && pwd)
picture_tool=$(realpath "$2") obs=$3 xvfb=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

commit=$(git -C "$repo" rev-parse HEAD)
git clone -q "$repo" "$work/clone"
git -C "$work/clone" checkout -q --detach "$commit"
# What must not reach a package: a developer's build output and files git does not track.
mkdir -p "$work/clone/build/windows"
echo junk >"$work/clone/build/windows/Qimlab_Silkrun.dll"
echo '{"Strands": 1}' >"$work/clone/presets/untracked-look.json"

SILKRUN_DIST="$work/dist" bash "$work/clone/scripts/package.sh" >"$work/package.log" 2>&1 \
  || { cat "$work/package.log"; fail "package.sh failed"; }

cd "$work/dist"
shopt -s nullglob
zips=(Silkrun-*-windows-x64.zip) tars=(Silkrun-*-linux-x86_64.tar.gz) webs=(Silkrun-*-web.zip)
maczips=(Silkrun-*-macos-universal.zip)
[ ${#zips[@]} -eq 1 ] && [ ${#tars[@]} -eq 1 ] && [ ${#webs[@]} -eq 1 ] && [ ${#maczips[@]} -eq 1 ] \
  || fail "want one archive of each kind: $(ls)"
version=${zips[0]#Silkrun-}
version=${version%-windows-x64.zip}
[ "${tars[0]}" = "Silkrun-$version-linux-x86_64.tar.gz" ] \
  && [ "${webs[0]}" = "Silkrun-$version-web.zip" ] \
  && [ "${maczips[0]}" = "Silkrun-$version-macos-universal.zip" ] \
  || fail "archives disagree on the version"
diff <(printf '%s\n' "${tars[0]}" "${zips[0]}" "${webs[0]}" "${maczips[0]}" SHA256SUMS | LC_ALL=C sort) \
     <(ls | LC_ALL=C sort) || fail "dist/ should hold the four archives and SHA256SUMS, nothing else"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not verify"
[ "$(wc -l <SHA256SUMS)" -eq 4 ] || fail "SHA256SUMS should list the four archives"

# expected FOLDER BINARY...: the sorted file list of a package.
expected() {
  local folder=$1; shift
  { for f in "$@" CHANGELOG.md INSTALL.txt LICENSE parameters.md guide.html \
      parameter-descriptions.json; do echo "$folder/$f"; done
    git -C "$repo" ls-files presets | sed "s|^|$folder/|"
    git -C "$repo" ls-files docs/guide | sed "s|^docs/|$folder/|"; } | LC_ALL=C sort
}
windows=Silkrun-$version-windows-x64
linux=Silkrun-$version-linux-x86_64
macos=Silkrun-$version-macos-universal
diff -u <(expected "$windows" Qimlab_Silkrun.dll fxhost.exe) \
        <(unzip -Z1 "${zips[0]}" | grep -v '/$' | LC_ALL=C sort) || fail "the zip's files differ"
obs_module=obs-ffgl-host
diff -u <(expected "$linux" Qimlab_Silkrun.so fxhost install-obs.sh \
            "$obs_module/bin/64bit/$obs_module.so" "$obs_module/bin/64bit/Qimlab_Silkrun.so" \
            "$obs_module/bin/64bit/parameter-descriptions.json" \
            $(git -C "$repo" ls-files obs/data | sed "s|^obs/|$obs_module/|")) \
        <(tar -tzf "${tars[0]}" | grep -v '/$' | LC_ALL=C sort) || fail "the tarball's files differ"
bundle=Qimlab_Silkrun.bundle
diff -u <(expected "$macos" "$bundle/Contents/Info.plist" "$bundle/Contents/MacOS/Qimlab_Silkrun") \
        <(unzip -Z1 "${maczips[0]}" | grep -v '/$' | LC_ALL=C sort) || fail "the Mac zip's files differ"

web=Silkrun-$version-web
diff -u <({ for f in index.html silkrun.js silkrun.wasm silkrun_page.js silkrun_page.css \
              parameter-descriptions.json LICENSE presets/index.json; do echo "$web/$f"; done
            git -C "$repo" ls-files presets | sed "s|^|$web/|"; } | LC_ALL=C sort) \
        <(unzip -Z1 "${webs[0]}" | grep -v '/$' | LC_ALL=C sort) || fail "the web zip's files differ"

mkdir "$work/unpacked"
unzip -q "${zips[0]}" -d "$work/unpacked"
unzip -q "${webs[0]}" -d "$work/unpacked"
tar -xzf "${tars[0]}" -C "$work/unpacked"
unzip -q "${maczips[0]}" -d "$work/unpacked"
cd "$work/unpacked"

python3 "$here/../macos/check_bundle.py" "$macos/$bundle" "$version" \
  || fail "the packaged bundle is not what a Mac host loads"
[ -x "$macos/$bundle/Contents/MacOS/Qimlab_Silkrun" ] || fail "the Mac binary lost its executable bit"
grep -qF 'xattr -dr com.apple.quarantine Qimlab_Silkrun.bundle' "$macos/INSTALL.txt" \
  || fail "INSTALL.txt does not say how to clear the quarantine"
grep -q 'Extra Effects' "$macos/INSTALL.txt" || fail "INSTALL.txt names no Resolume folder"
grep -q 'has not yet been run on a Mac' <(tr -s ' \n' ' ' <"$macos/INSTALL.txt") \
  || fail "INSTALL.txt does not say the Mac build is unproven on a Mac"

[ "$("$linux/fxhost" --version)" = "fxhost $version" ] || fail "fxhost --version is not $version"

# What the headless fxhost and the plug-in may load at start: the C and C++
# runtimes and the GL driver's dispatch libraries, which every desktop has.
allowed='^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|ld-linux-x86-64\.so\.2|'\
'libstdc\+\+\.so\.6|libgcc_s\.so\.1|libEGL\.so\.1|libOpenGL\.so\.0|libGL\.so\.1)$'
for binary in fxhost Qimlab_Silkrun.so; do
  extra=$(readelf -d "$linux/$binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' \
          | grep -vE "$allowed" || true)
  [ -z "$extra" ] || fail "$binary needs libraries beyond the runtimes and GL: $extra"
done
# The newest glibc and libstdc++ symbol versions the Linux binaries use are the
# oldest a user's system may have: INSTALL.txt must name them.
binaries=("$linux/fxhost" "$linux/Qimlab_Silkrun.so" "$linux/$obs_module/bin/64bit/$obs_module.so")
newest() { objdump -T "${binaries[@]}" | grep -oE "$1_[0-9]+(\.[0-9]+)+" | sort -uV | tail -1; }
glibc=$(newest GLIBC) glibcxx=$(newest GLIBCXX)
grep -qF "glibc ${glibc#GLIBC_} or later" "$linux/INSTALL.txt" \
  || fail "INSTALL.txt does not say the binaries need glibc ${glibc#GLIBC_}"
grep -qwF "$glibcxx" "$linux/INSTALL.txt" || fail "INSTALL.txt does not say they need $glibcxx"

# A machine without GLFW and Debian's stb library: in a mount namespace of its
# own, every file of both is covered by an empty one. No library argument and
# a bare preset name: both must come from beside fxhost. The view, which needs
# GLFW, says what to install.
hide=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || hide=(unshare --user --map-root-user --mount --propagation private)
"${hide[@]}" bash -euo pipefail -c '
  : >"$1/empty"
  for library in $(ldconfig -p | sed -n "s/^\s*\(libglfw\|libstb\)[^ ]* .*=> //p"); do
    mount --bind "$1/empty" "$(readlink -f "$library")"
  done
  "$2/fxhost" render --preset heavy-caustics --size 64x36 --frames 1 --quiet --output still.png \
    || { echo "FAIL: the unpacked fxhost cannot render without GLFW and stb"; exit 1; }
  if "$2/fxhost" view 2>view.err; then echo "FAIL: fxhost view ran without GLFW"; exit 1; fi
  grep -q "fxhost view needs the GLFW library.*install libglfw3" view.err \
    || { echo "FAIL: fxhost view without GLFW does not say what to install:"; cat view.err; exit 1; }
' hide "$work" "$linux"
[ -s still.png ] || fail "no picture"

# The OBS filter, installed as a user would into a home of its own, beside
# another plug-in the uninstall must leave alone.
obs_home="$work/obs-home"
plugins="$obs_home/.config/obs-studio/plugins"
mkdir -p "$plugins/another-plugin"
as_user() { env -u SUDO_USER HOME="$obs_home" XDG_CONFIG_HOME="$obs_home/.config" "$@"; }
as_user "$linux/install-obs.sh" >/dev/null || fail "install-obs.sh failed"
diff -r "$linux/$obs_module" "$plugins/$obs_module" || fail "install-obs.sh installed other files"
as_user "$linux/install-obs.sh" --uninstall >/dev/null || fail "install-obs.sh --uninstall failed"
[ ! -e "$plugins/$obs_module" ] || fail "the uninstall left $plugins/$obs_module"
[ -d "$plugins/another-plugin" ] || fail "the uninstall removed another plug-in"
# Real OBS loads the module the installer put in place and records the effect.
python3 "$here/../obs/obs_recording_test.py" effect --obs "$obs" --xvfb "$xvfb" \
  --installer "$PWD/$linux/install-obs.sh" --plugin "$PWD/$linux/Qimlab_Silkrun.so" \
  --fxhost "$PWD/$linux/fxhost" --picture-tool "$picture_tool" --work "$work/obs" \
  || fail "OBS did not record the effect with the filter from the archive"
grep -q 'Qimlab' "$windows/LICENSE" || fail "LICENSE names no copyright holder"
# The guide opens from the unpacked folder: every strip it shows is beside it.
for folder in "$windows" "$linux" "$macos"; do
  grep -q 'guide.html' "$folder/INSTALL.txt" || fail "$folder/INSTALL.txt does not point to guide.html"
  for picture in $(grep -o 'src="guide/[^"]*"' "$folder/guide.html" | sed 's/src="//; s/"$//'); do
    [ -f "$folder/$picture" ] || fail "$folder/guide.html shows $picture, which is not in the package"
  done
done

# The page from the archive in a real browser: the looks a user makes there
# render the same in the packaged fxhost.
/usr/bin/python3 "$here/../web/web_page_test.py" "$PWD/$web" "$PWD/$linux/fxhost" \
  "$here/../reference" "$work/web-pictures" Looks >"$work/web.log" 2>&1 \
  || { cat "$work/web.log"; fail "the packaged page does not render as the packaged fxhost"; }

"$here/../windows/check_version_resource.py" "$windows/Qimlab_Silkrun.dll" "$linux/fxhost"
bash "$repo/scripts/check_dll_tables.sh" "$windows/Qimlab_Silkrun.dll"
echo "PASS: $windows.zip, $linux.tar.gz, $web.zip and $macos.zip hold exactly the release"
