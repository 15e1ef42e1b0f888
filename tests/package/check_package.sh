#!/usr/bin/env bash
# Runs scripts/package.sh in a fresh clone of the commit under test, with a
# stray build folder and an untracked preset planted in the clone, and checks
# what a user would download: each archive holds exactly the release's files
# (the parameter guide with every strip it shows among them), the checksums verify, the unpacked Linux fxhost renders a preset by name with
# the plug-in beside it, and the packaged DLL's version resource and tables are
# right.
#
# usage: check_package.sh REPOSITORY
set -euo pipefail
repo=$(cd "$1" && pwd)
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
zips=(Silkrun-*-windows-x64.zip) tars=(Silkrun-*-linux-x86_64.tar.gz)
[ ${#zips[@]} -eq 1 ] && [ ${#tars[@]} -eq 1 ] || fail "want one archive of each kind: $(ls)"
version=${zips[0]#Silkrun-}
version=${version%-windows-x64.zip}
[ "${tars[0]}" = "Silkrun-$version-linux-x86_64.tar.gz" ] || fail "archives disagree on the version"
diff <(printf '%s\n' "${tars[0]}" "${zips[0]}" SHA256SUMS | LC_ALL=C sort) <(ls | LC_ALL=C sort) \
  || fail "dist/ should hold the two archives and SHA256SUMS, nothing else"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not verify"
[ "$(wc -l <SHA256SUMS)" -eq 2 ] || fail "SHA256SUMS should list both archives"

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
diff -u <(expected "$windows" Qimlab_Silkrun.dll fxhost.exe) \
        <(unzip -Z1 "${zips[0]}" | grep -v '/$' | LC_ALL=C sort) || fail "the zip's files differ"
diff -u <(expected "$linux" Qimlab_Silkrun.so fxhost) \
        <(tar -tzf "${tars[0]}" | grep -v '/$' | LC_ALL=C sort) || fail "the tarball's files differ"

mkdir "$work/unpacked"
unzip -q "${zips[0]}" -d "$work/unpacked"
tar -xzf "${tars[0]}" -C "$work/unpacked"
cd "$work/unpacked"

[ "$("$linux/fxhost" --version)" = "fxhost $version" ] || fail "fxhost --version is not $version"
# No library argument and a bare preset name: both must come from beside fxhost.
"$linux/fxhost" render --preset heavy-caustics --size 64x36 --frames 1 --quiet --output still.png \
  || fail "the unpacked fxhost cannot render a preset with its own plug-in"
[ -s still.png ] || fail "no picture"
grep -q 'Qimlab' "$windows/LICENSE" || fail "LICENSE names no copyright holder"
# The guide opens from the unpacked folder: every strip it shows is beside it.
for folder in "$windows" "$linux"; do
  grep -q 'guide.html' "$folder/INSTALL.txt" || fail "$folder/INSTALL.txt does not point to guide.html"
  for picture in $(grep -o 'src="guide/[^"]*"' "$folder/guide.html" | sed 's/src="//; s/"$//'); do
    [ -f "$folder/$picture" ] || fail "$folder/guide.html shows $picture, which is not in the package"
  done
done

"$here/../windows/check_version_resource.py" "$windows/Qimlab_Silkrun.dll" "$linux/fxhost"
bash "$repo/scripts/check_dll_tables.sh" "$windows/Qimlab_Silkrun.dll"
echo "PASS: $windows.zip and $linux.tar.gz hold exactly the release"
