#!/usr/bin/env bash
# Makes a release: builds the committed tree (HEAD, exported to a fresh folder,
# so nothing from a working tree or a build folder can slip in) and writes
#   dist/Silkrun-VERSION-windows-x64.zip
#   dist/Silkrun-VERSION-linux-x86_64.tar.gz  (with the OBS filter and its installer)
#   dist/Silkrun-VERSION-web.zip  (the page: serve its folder, open it in a browser)
#   dist/Silkrun-VERSION-macos-universal.zip  (Qimlab_Silkrun.bundle, arm64 and x86_64)
#   dist/SHA256SUMS
# VERSION is the project's CMake version, as `fxhost --version` prints it.
#
# Environment: SILKRUN_DIST (the output folder, default dist/), SILKRUN_JOBS
# (parallel build jobs, default all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${SILKRUN_DIST:-$root/dist}
jobs=${SILKRUN_JOBS:-$(nproc)}

bash "$root/scripts/install_deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== exporting $(git -C "$root" rev-parse --short HEAD)"
mkdir "$work/src"
git -C "$root" archive --format=tar HEAD | tar -x -C "$work/src"
# Every file gets the commit's time, so the same commit packs to the same bytes.
stamp=$(git -C "$root" log -1 --format=%ct HEAD)

echo "== building (this takes several minutes)"
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSILKRUN_TESTS=OFF \
  -DSILKRUN_SANITIZER_STAGE=OFF -DSILKRUN_PROFILE_STAGE=OFF -DSILKRUN_BUILD_TREE_PATHS=OFF \
  -DSILKRUN_WINDOWS=ON -DSILKRUN_MACOS=ON -DSILKRUN_OBS_PLUGIN_DIR="$work/obs-plugins" \
  >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j"$jobs" \
  --target Qimlab_Silkrun fxhost obs-ffgl-host silkrun_windows silkrun_web silkrun_macos \
  >"$work/build.log" || { tail -50 "$work/build.log"; exit 1; }
# The OBS module folder as OBS loads it, laid out by the build's own install rule.
cmake --install "$work/build" --component obs >"$work/install.log" \
  || { cat "$work/install.log"; exit 1; }

linux_fxhost="$work/build/host/fxhost"
version=$("$linux_fxhost" --version | awk '{print $NF}')
# Hosts see major.minor: the plug-in must report the release it ships in.
plugin_version=$("$linux_fxhost" info "$work/build/Qimlab_Silkrun.so" | sed -n 's/.*) version \([0-9.]*\),.*/\1/p')
if [ "${version%.*}" != "$plugin_version" ]; then
  echo "FAIL: release $version, but the plug-in reports version $plugin_version"; exit 1
fi

# stage FOLDER: the documents, the parameter guide (its pages, their strips and
# clips, and the descriptions that fxhost view shows as tooltips and that
# tell every front end which control shows the beat) and the
# presets every package holds.
stage_documents() {
  local folder=$1
  mkdir -p "$folder/presets" "$folder/guide"
  cp "$work/src/presets/"*.json "$folder/presets/"
  cp "$work/src/docs/guide/"* "$folder/guide/"
  cp "$work/src/docs/parameters.md" "$work/src/docs/guide.html" \
     "$work/src/docs/parameter-descriptions.json" "$work/src/LICENSE" "$work/src/CHANGELOG.md" \
     "$work/src/INSTALL.txt" "$folder/"
}

windows=Silkrun-$version-windows-x64
linux=Silkrun-$version-linux-x86_64
web=Silkrun-$version-web
macos=Silkrun-$version-macos-universal
stage="$work/stage"
mkdir -p "$stage/$windows" "$stage/$linux" "$stage/$web" "$stage/$macos"

cp "$work/build/windows/Qimlab_Silkrun.dll" "$work/build/windows/fxhost.exe" "$stage/$windows/"
stage_documents "$stage/$windows"
# Notepad and the Windows tools expect CRLF line ends in text files.
for text in "$stage/$windows/"*.txt "$stage/$windows/"*.md "$stage/$windows/LICENSE"; do
  sed -i 's/\r*$/\r/' "$text"
done

cp "$work/build/Qimlab_Silkrun.so" "$linux_fxhost" "$work/src/obs/install-obs.sh" "$stage/$linux/"
cp -R "$work/obs-plugins/obs-ffgl-host" "$stage/$linux/"
stage_documents "$stage/$linux"

# The page as the build lays it out (its presets and descriptions included).
cp -R "$work/build/web/page/." "$stage/$web/"
cp "$work/src/LICENSE" "$stage/$web/"

cp -R "$work/build/macos/Qimlab_Silkrun.bundle" "$stage/$macos/"
stage_documents "$stage/$macos"

find "$stage" -exec touch -h -d "@$stamp" {} +
mkdir -p "$dist"
rm -f "$dist/$windows.zip" "$dist/$linux.tar.gz" "$dist/$web.zip" "$dist/$macos.zip" "$dist/SHA256SUMS"
(cd "$stage" && find "$windows" | LC_ALL=C sort | zip -q -X -D "$dist/$windows.zip" -@)
(cd "$stage" && find "$web" | LC_ALL=C sort | zip -q -X -D "$dist/$web.zip" -@)
(cd "$stage" && find "$macos" | LC_ALL=C sort | zip -q -X -D "$dist/$macos.zip" -@)
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -cf - "$linux" \
  | gzip -n -9 >"$dist/$linux.tar.gz"
(cd "$dist" && sha256sum "$windows.zip" "$linux.tar.gz" "$web.zip" "$macos.zip" >SHA256SUMS)

echo "== Silkrun $version"
(cd "$dist" && ls -l "$windows.zip" "$linux.tar.gz" "$web.zip" "$macos.zip" SHA256SUMS)
