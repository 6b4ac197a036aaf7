#!/usr/bin/env bash
# Starts the client under Xvfb on a D-Bus session of its own with Qt's
# accessibility bridge on and prints its accessible tree as AT-SPI gives it
# to screen readers (needs at-spi2-core, python3-pyatspi, dbus-x11; Debian's own python3).
# With --check (English only) it fails unless the send panel's controls and
# the status bar's panels are announced by their captions, as CI runs it.
#   scripts/check-accessibility.sh [--check] [build dir] [language]
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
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
  kill \$client; wait \$client 2>/dev/null || true" | tee "$work/tree"
[ "$check" = 1 ] || exit 0
# What a screen reader must say for the controls an operator uses first.
failed=0
for line in 'combo box "Personal"' 'combo box "Group"' 'check box "All"' 'list "Recipient List"' \
            'text "Sender"' 'combo box "Canned Message"' 'text "Message"' 'push button "Send"' \
            'push button "Exit"' 'label "Idle"' 'menu item "Setting"'; do
  grep -qF "$line" "$work/tree" || { echo "check-accessibility: no $line in the tree"; failed=1; }
done
[ "$failed" = 0 ] && echo "check-accessibility: every control checked is announced by its caption"
exit "$failed"
