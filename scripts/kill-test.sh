#!/usr/bin/env bash
# Kills the client's session with SIGKILL while it stores a 50 000-row
# report and while it stores new lists, and checks that Client.mdb is whole
# afterwards: the old report or the whole new one; the old version with the
# old canned texts and either the old or the new recipients and groups (they
# are stored when they come, the canned texts and the version after them),
# or the whole new set; never a new version without its set, nor new
# recipients with old groups. The kills are aimed: the
# session driver says when the answer's first frame has arrived, and the kill
# falls at a random moment between that and the moment an uninterrupted run
# has the answer stored. KILL_TEST_RUNS kills of each kind (50 by default).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
driver="$root/$build/tools/session-driver"
sim="$root/$build/sim/quorvel-sim"
schema="$root/src/store/schema.sql"
rows=50000
runs=${KILL_TEST_RUNS:-50}
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Lists as long as one frame carries (300 recipients, 30 groups and 150
# canned texts), so that storing them takes long enough to be hit.
{
  echo '[lists]'; echo 'version=018'
  echo '[recipients]'; for i in $(seq 1000 1299); do echo "$i=Recipient $i"; done
  echo '[groups]'; for i in $(seq 10 39); do echo "G0$i=Group number $i: 10$i,11$i"; done
  echo '[canned]'; for i in $(seq 100 249); do echo "Canned message number $i for the kill test."; done
} > "$work/lists.dat"

# Any free port: the simulator says which one it took.
"$sim" --listen 127.0.0.1:0 --data "$work/lists.dat" --report-rows "$rows" > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q listening "$work/sim.log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\);.*/\1/p' "$work/sim.log")
[ -n "$port" ] || { echo "kill test: the simulator did not start"; cat "$work/sim.log"; exit 1; }

# A working directory holding the old state: 3 report rows, version 010, one
# recipient, one group and one canned text.
prepare() {
  rm -rf "$1"; mkdir -p "$1"
  { echo 'BEGIN;'; cat "$schema"
    echo "UPDATE Version SET version_num='010';"
    echo "INSERT INTO recipients VALUES ('0001','Old recipient');"
    echo "INSERT INTO group_list VALUES ('G001','Old group');"
    echo "INSERT INTO canned VALUES ('Old canned');"
    for i in 1 2 3; do echo "INSERT INTO report VALUES ('Desk','Old',NULL,'OK','old $i');"; done
    echo 'COMMIT;'; } | sqlite3 "$1/Client.mdb"
}

q() { sqlite3 "$1/Client.mdb" "$2"; }

# The lists as one line: version and the counts of recipients, groups and canned texts.
list_set() {
  q "$1" "SELECT (SELECT version_num FROM Version) || ' ' || (SELECT count(*) FROM recipients)
          || ' ' || (SELECT count(*) FROM group_list) || ' ' || (SELECT count(*) FROM canned);"
}
old_lists='010 1 1 1'

# An uninterrupted run: the span from the first frame to the stored answer,
# in milliseconds (at least 1), and the new list set.
span=
new_lists=
stored_lists=
timed_run() {
  local dir="$work/timing-$1" first stored
  prepare "$dir"
  QT_QPA_PLATFORM=offscreen "$driver" "$dir" "$port" "$1" > "$dir.events" 2> "$dir.log"
  first=$(sed -n 's/^first //p' "$dir.events")
  stored=$(sed -n 's/^stored //p' "$dir.events")
  [ -n "$first" ] && [ -n "$stored" ] || { echo "kill test: an uninterrupted $1 run failed"; cat "$dir.log"; exit 1; }
  span=$((stored - first)); [ "$span" -gt 0 ] || span=1
  if [ "$1" = lists ]; then
    new_lists=$(list_set "$dir")
    [ "$new_lists" != "$old_lists" ] || { echo "kill test: the lists did not change"; exit 1; }
    # The new recipients and groups with the old version and canned text.
    read -r _ recipients groups _ <<< "$new_lists"
    stored_lists="${old_lists%% *} $recipients $groups ${old_lists##* }"
  elif [ "$(q "$dir" 'SELECT count(*) FROM report;')" != "$rows" ]; then
    echo "kill test: an uninterrupted report run is wrong"; exit 1
  fi
}

# Prints which whole state the directory holds, or what is wrong and fails.
check() { # dir what
  local dir=$1 what=$2 integrity
  integrity=$(q "$dir" 'PRAGMA integrity_check;')
  [ "$integrity" = ok ] || { echo "integrity_check: $integrity"; return 1; }
  if [ "$what" = report ]; then
    local count old
    count=$(q "$dir" 'SELECT count(*) FROM report;')
    old=$(q "$dir" "SELECT count(*) FROM report WHERE recipient='Old';")
    if [ "$count" = 3 ] && [ "$old" = 3 ]; then echo "old set"; return 0; fi
    if [ "$count" = "$rows" ] && [ "$old" = 0 ]; then echo "new set"; return 0; fi
    echo "mixed report: $count rows, $old old"; return 1
  else
    local set olds
    set=$(list_set "$dir")
    olds=$(q "$dir" "SELECT (SELECT count(*) FROM recipients WHERE Recipient='Old recipient')
                     + (SELECT count(*) FROM group_list WHERE GroupName='Old group')
                     + (SELECT count(*) FROM canned WHERE content='Old canned');")
    if [ "$set" = "$old_lists" ] && [ "$olds" = 3 ]; then echo "old set"; return 0; fi
    if [ "$set" = "$stored_lists" ] && [ "$olds" = 1 ]; then echo "new lists, old version and canned texts"; return 0; fi
    if [ "$set" = "$new_lists" ] && [ "$olds" = 0 ]; then echo "new set"; return 0; fi
    echo "mixed lists: version and counts '$set' (old set '$old_lists', lists stored '$stored_lists', new '$new_lists'), $olds old entries"
    return 1
  fi
}

# A pipe nobody writes to: `read -t` on it waits a fraction of a millisecond
# without starting a process, so short spans can be hit.
mkfifo "$work/idle"
exec 4<> "$work/idle"

failed=0
for what in report lists; do
  # The shortest of several, so that a moment of load on the machine does not
  # send the kills past the end (the lists take milliseconds: ten of them).
  shortest=
  timings=3; [ "$what" = lists ] && timings=10
  for _ in $(seq "$timings"); do
    timed_run "$what"
    if [ -z "$shortest" ] || [ "$span" -lt "$shortest" ]; then shortest=$span; fi
  done
  span=$shortest
  echo "kill test: $what, first frame to stored answer takes ${span} ms uninterrupted"
  inside=0
  for run in $(seq "$runs"); do
    dir="$work/$what-$run"
    prepare "$dir"
    mkfifo "$dir.events"
    QT_QPA_PLATFORM=offscreen "$driver" "$dir" "$port" "$what" > "$dir.events" 2> "$dir.log" &
    pid=$!
    exec 3< "$dir.events"
    # A random moment inside the span, to the microsecond.
    delay_us=$(( (RANDOM * 32768 + RANDOM) % (span * 1000 + 1) ))
    if read -r event _ <&3 && [ "$event" = first ]; then
      read -t "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))" -u 4 _ || true
      kill -9 "$pid" 2>/dev/null || true
    else
      echo "  the driver ended before the first frame"; failed=1
    fi
    wait "$pid" 2>/dev/null || true
    after=$(cat <&3 || true)
    exec 3<&-
    case "$after" in *stored*) landed="after the answer was stored" ;; *) landed="before the answer was stored"; inside=$((inside + 1)) ;; esac
    if result=$(check "$dir" "$what"); then
      echo "  killed ${delay_us} us after the first frame, $landed: $result"
    else
      echo "  killed ${delay_us} us after the first frame, $landed: FAILED: $result"; failed=1
    fi
    rm -rf "$dir" "$dir.events" "$dir.log"
  done
  echo "kill test: $what, $inside of $runs kills fell between the first frame and the stored answer"
done
[ "$failed" = 0 ] && echo "kill test: passed" || { echo "kill test: FAILED"; exit 1; }
