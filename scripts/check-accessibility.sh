#!/usr/bin/env bash
# Starts the client under Xvfb on a D-Bus session of its own with Qt's
# accessibility bridge on and prints its accessible tree as AT-SPI gives it
# to screen readers (needs at-spi2-core, python3-pyatspi, dbus-x11; Debian's own python3).
#   scripts/check-accessibility.sh [build dir] [language]
set -euo pipefail
build=${1:-build}
language=${2:-English}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/Language.ini" "$root/data/DefLang.dat" "$work/"
sed -i "s/^Language=English/Language=$language/" "$work/Language.ini"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_LOGGING_RULES='qt.qpa.*=false'
dbus-run-session -- xvfb-run -a bash -c "
  cd '$work' && '$root/$build/src/quorvel-client' & client=\$!
  sleep 3
  /usr/bin/python3 '$root/scripts/accessible-tree.py' quorvel-client
  kill \$client; wait \$client 2>/dev/null || true"
