#!/usr/bin/env bash
# The install lays the module out where OBS on Linux finds a user's plug-ins,
# with Silkrun and the controls' descriptions beside it (the filter's default
# effect and its tooltips) and the module's data.
# Usage: check_install.sh BUILD_DIR PLUGIN_DIR WORK_DIR
set -euo pipefail
build=$1 plugins=$2 work=$3
rm -rf "$work"
DESTDIR="$work" cmake --install "$build" --component obs >/dev/null
module="$work$plugins/obs-ffgl-host"
for file in bin/64bit/obs-ffgl-host.so bin/64bit/Qimlab_Silkrun.so \
            bin/64bit/parameter-descriptions.json data/locale/en-US.ini; do
  [ -f "$module/$file" ] || { echo "missing after install: $module/$file"; exit 1; }
done
# OBS loads the module by its entry points; Silkrun's default is found beside it.
nm -D --defined-only "$module/bin/64bit/obs-ffgl-host.so" | grep -q ' obs_module_load$' ||
  { echo "the module does not export obs_module_load"; exit 1; }
if readelf -d "$module/bin/64bit/Qimlab_Silkrun.so" | grep -q 'libobs'; then
  echo "the plug-in depends on OBS"; exit 1
fi
echo "installed to $module"
