#!/usr/bin/env bash
# Starts the client under Xvfb on a D-Bus session of its own with Qt's
# accessibility bridge on, signed on to a simulated server (build/sim), and
# prints its accessible tree as AT-SPI gives it to screen readers (needs
# at-spi2-core, python3-pyatspi, dbus-x11; Debian's own python3): once the
# lists have loaded and a page went out through quorvel-page, then again with
# the report queried and sorted through the column header's press action,
# and once more with the send panel in front again.
# With --check (English only) it fails unless the controls are announced by
# their captions, every focusable control has a name, the page is confirmed,
# and the sorted title says its direction; as CI runs it.
#   scripts/check-accessibility.sh [--check] [build dir] [language]
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
build=${1:-build}
language=${2:-English}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
sim=
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$work"' EXIT
cp "$root/data/Language.ini" "$root/data/DefLang.dat" "$work/"
sed -i "s/^Language=English/Language=$language/" "$work/Language.ini"

"$root/$build/sim/quorvel-sim" --listen 127.0.0.1:0 > "$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 50); do grep -q 'listening on' "$work/sim.log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\);.*/\1/p' "$work/sim.log" | head -1)
[ -n "$port" ] || { cat "$work/sim.log" >&2; exit 1; }
{
  echo 'BEGIN;'
  cat "$root/src/store/schema.sql"
  echo "INSERT INTO ClientID VALUES ('DESK01', '127.0.0.1', $port);"
  echo 'COMMIT;'
} | sqlite3 "$work/Client.mdb"

# Captions in the language shown, from its section of the language file.
caption() {
  awk -F= -v section="[$language]" -v key="$1" '
    { sub(/\r$/, "") }
    /^\[/ { inside = ($0 == section) }
    inside && $1 == key { print $2; exit }' "$work/Language.ini"
}
query=$(caption Form1_Query1) button=$(caption Form1_btnQuery)
send=$(caption Form1_Quorvel1) recipient=$(caption Form1_DBGrid3Column1)

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_LOGGING_RULES='qt.qpa.*=false'
dbus-run-session -- xvfb-run -a bash -c "
  cd '$work' && '$root/$build/src/quorvel-client' & client=\$!
  tree='$root/scripts/accessible-tree.py'
  # The simulator registers the ID anew at sign-on: its box first.
  /usr/bin/python3 \$tree --app quorvel-client wait:2 'press:push button:OK' wait:2
  '$root/$build/src/quorvel-page' --data-dir '$work' -q -t 'Ann Baker' 'Hello from the check' || true
  /usr/bin/python3 \$tree --app quorvel-client wait:1 tree \
    'press:menu item:${query:-Query}' 'press:push button:${button:-Query}' wait:2 \
    'press:table column header:${recipient:-Rrecipient}' wait:1 tree 'press:menu item:${send:-Quorvel}' wait:1 tree
  kill \$client; wait \$client 2>/dev/null || true" | tee "$work/tree"
[ "$check" = 1 ] || exit 0
# What a screen reader must say for the controls an operator uses.
failed=0
for line in 'labelled by "Personal"' 'labelled by "Group"' 'check box "All"' 'list "Recipient List"' \
            'text "Sender"' 'labelled by "Canned Message"' 'text "Message"' 'push button "Send"' \
            'push button "Exit"' 'label "Sent"' 'menu item "Setting"' 'text "Personal"' \
            'label "Chars 00"' 'table "Query"' 'table column header "Rrecipient, sorted ascending"' \
            'table cell "Ann Baker"'; do
  grep -qF "$line" "$work/tree" || { echo "check-accessibility: no $line in the tree"; failed=1; }
done
if grep -F '[no name]' "$work/tree"; then
  echo "check-accessibility: a focusable control without a name"; failed=1
fi
# The report's cells and titles are not announced while the send panel is in front.
if awk '/^---$/ {n++} n == 3' "$work/tree" | grep -qE 'table cell|table column header'; then
  echo "check-accessibility: the report shows behind the send panel"; failed=1
fi
[ "$failed" = 0 ] && echo "check-accessibility: every control checked is announced by its caption"
exit "$failed"
