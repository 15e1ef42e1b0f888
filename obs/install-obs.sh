#!/bin/sh
# Installs Silkrun's OBS filter for the user who runs it: the obs-ffgl-host
# module folder beside this script, with Silkrun inside it, is copied into the
# folder where OBS Studio on Linux looks for a user's own plug-ins. No root.
#
# usage: ./install-obs.sh              install (or replace an earlier install)
#        ./install-obs.sh --uninstall  remove it again
set -eu
module=obs-ffgl-host
here=$(cd "$(dirname "$0")" && pwd)
# OBS finds its settings, and the user's plug-ins, under XDG_CONFIG_HOME.
plugins=${XDG_CONFIG_HOME:-$HOME/.config}/obs-studio/plugins

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
  echo "install-obs.sh: run it as yourself, without sudo: OBS loads plug-ins from your own" \
       "folder, not root's." >&2
  exit 1
fi

case "${1:-}" in
  --uninstall)
    if [ -d "$plugins/$module" ]; then
      rm -rf "${plugins:?}/$module"
      echo "Removed $plugins/$module"
    else
      echo "Nothing to remove: $plugins/$module is not there"
    fi
    exit 0 ;;
  "") ;;
  *) echo "usage: ./install-obs.sh [--uninstall]" >&2; exit 2 ;;
esac

[ -f "$here/$module/bin/64bit/$module.so" ] || {
  echo "install-obs.sh: $here/$module is missing: run the script from the unpacked archive" >&2
  exit 1
}
mkdir -p "$plugins"
# Copied beside the old install and then swapped in, so a failed copy leaves
# the previous version working.
rm -rf "$plugins/.$module.new"
cp -R "$here/$module" "$plugins/.$module.new"
rm -rf "${plugins:?}/$module"
mv "$plugins/.$module.new" "$plugins/$module"
echo "Installed the FFGL Effect filter to $plugins/$module"
echo "Restart OBS Studio, then right-click a source > Filters > + > FFGL Effect."
if ! command -v obs >/dev/null 2>&1 && [ -d "$HOME/.var/app/com.obsproject.Studio" ]; then
  echo "Note: only the Flatpak OBS seems to be here, and it cannot load plug-ins from this" \
       "folder; see INSTALL.txt." >&2
fi
