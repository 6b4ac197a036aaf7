#!/usr/bin/env bash
# Builds the Debian packages (`make package`: quorvel-client and quorvel-sim)
# and checks what a workstation gets from them: lintian, the packages'
# fields and files, the desktop entry, the AppStream metainfo and the manual
# pages, then the unpacked client itself, started offscreen on fresh data
# directories.
#
# With --install it also installs both packages with apt-get, starts the
# installed client, runs the package tests of debian/tests against the
# installed programs and purges the packages again, checking that nothing
# is left (as root or through sudo). It refuses to run when either package
# is installed already, so it never removes a package it did not install.
set -euo pipefail
cd "$(dirname "$0")/.."

install_too=false
case "${1:-}" in
  --install) install_too=true ;;
  "") ;;
  *) echo "usage: $0 [--install]" >&2; exit 2 ;;
esac

step() { echo "check-package: $*"; }
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }

packages=(quorvel-client quorvel-sim)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
if $install_too; then
  for package in "${packages[@]}"; do
    installed "$package" && fail "$package is installed already; remove it or run without --install"
  done
fi

build=${PACKAGE_BUILD:-build-package}
version=$(sed -n 's/^project(QuorvelClient VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
debversion=$(dpkg-parsechangelog -S Version)
[ "${debversion%-*}" = "$version" ] \
  || fail "debian/changelog's $debversion is not a revision of the project's $version"
arch=$(dpkg --print-architecture)
deb_of() { echo "$build/${1}_${debversion}_${arch}.deb"; }
client_deb=$(deb_of quorvel-client)
sim_deb=$(deb_of quorvel-sim)
changes="$build/quorvel-client_${debversion}_${arch}.changes"

step "building $client_deb and $sim_deb"
make --no-print-directory package PACKAGE_BUILD="$build"
for file in "$client_deb" "$sim_deb" "$changes"; do
  [ -f "$file" ] || fail "make package did not build $file"
done
debs=$(find "$build" -maxdepth 1 -name '*.deb' | sort)
[ "$debs" = "$(printf '%s\n' "$client_deb" "$sim_deb" | sort)" ] || fail "make package built other packages: $debs"

step "lintian"
# Overrides live in debian/*.lintian-overrides, each with its reason.
lintian --fail-on error,warning "$changes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step "package fields"
for package in "${packages[@]}"; do
  deb=$(deb_of "$package")
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name of $deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$debversion" ] || fail "version of $deb"
done
depends=$(dpkg-deb -f "$client_deb" Depends)
for needed in libqt6widgets6 libqt6network6 libqt6sql6-sqlite libsqlite3-0; do
  [[ "$depends" == *"$needed"* ]] || fail "quorvel-client's Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb -f "$client_deb" Suggests)" == *quorvel-sim* ]] || fail "quorvel-client does not suggest quorvel-sim"
[[ "$(dpkg-deb -f "$sim_deb" Depends)" == *libqt6network6* ]] || fail "quorvel-sim's Depends"

# The files each package must hold, below its unpacked /usr, and the ones it must not.
check_files() { # deb root present... -- absent...
  local deb=$1 root=$2; shift 2
  dpkg-deb -x "$deb" "$root"
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    [ -f "$root/usr/$1" ] || fail "$deb lacks /usr/$1"
    shift
  done
  [ $# -gt 0 ] && shift
  for file in "$@"; do
    [ ! -e "$root/usr/$file" ] || fail "$deb holds /usr/$file"
  done
  local outside
  outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' \
    | grep -vx -e './' -e './etc/' -e './etc/quorvel-client/' -e './etc/quorvel-client/defaults.ini' || true)
  [ -z "$outside" ] || fail "files of $deb outside /usr and /etc/quorvel-client: $outside"
}
check_files "$client_deb" "$work/root" bin/quorvel-client bin/quorvel-page \
  share/quorvel-client/Language.ini share/quorvel-client/DefLang.dat share/quorvel-client/schema.sql \
  share/applications/example.quorvel.client.desktop share/metainfo/example.quorvel.client.metainfo.xml \
  share/icons/hicolor/scalable/apps/quorvel-client.svg share/icons/hicolor/48x48/apps/quorvel-client.png \
  share/man/man1/quorvel-client.1.gz share/man/man1/quorvel-page.1.gz share/doc/quorvel-client/copyright \
  share/doc/quorvel-client/changelog.Debian.gz \
  -- bin/quorvel-sim share/man/man1/quorvel-sim.1.gz
check_files "$sim_deb" "$work/sim-root" bin/quorvel-sim share/man/man1/quorvel-sim.1.gz \
  share/doc/quorvel-sim/copyright -- bin/quorvel-client
defaults="$work/root/etc/quorvel-client/defaults.ini"
[ -f "$defaults" ] || fail "the package lacks /etc/quorvel-client/defaults.ini"
! grep -v '^#' "$defaults" | grep -q . || fail "defaults.ini is not shipped commented out"
dpkg-deb --ctrl-tarfile "$client_deb" | tar -xO ./conffiles | grep -qx /etc/quorvel-client/defaults.ini \
  || fail "defaults.ini is not a conffile"
usr="$work/root/usr"
share="$usr/share"

step "desktop entry, metainfo, manual pages"
desktop-file-validate "$share/applications/example.quorvel.client.desktop"
grep -qx 'Exec=quorvel-client --user-data' "$share/applications/example.quorvel.client.desktop" \
  || fail "the menu entry does not start the client with --user-data"
appstreamcli validate --no-net "$share/metainfo/example.quorvel.client.metainfo.xml"
for page in "$share/man/man1/quorvel-client.1.gz" "$share/man/man1/quorvel-page.1.gz" \
  "$work/sim-root/usr/share/man/man1/quorvel-sim.1.gz"; do
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
# The programs' own output only; Qt's notes about the environment stay out.
export QT_LOGGING_RULES='qt.qpa.*=false'
# Nothing of the runs lands in the real home: --user-data goes to $work/xdg.
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
client="$usr/bin/quorvel-client"

step "--version and --help"
[ "$("$client" --version)" = "quorvel-client $version" ] || fail "--version: $("$client" --version)"
# No display is needed to ask.
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$client" --version >/dev/null \
  || fail "--version needs a display"
help=$("$client" --help)
for option in --data-dir --user-data --version; do
  [[ "$help" == *"$option"* ]] || fail "--help does not show $option"
done
"$work/sim-root/usr/bin/quorvel-sim" --help | grep -q -- --listen || fail "quorvel-sim --help"
[ "$("$usr/bin/quorvel-page" --version)" = "quorvel-page $version" ] || fail "quorvel-page --version"
"$usr/bin/quorvel-page" --help | grep -q -- --group || fail "quorvel-page --help"

# Starts the client with the given options, waits until its data directory
# $1 holds Client.mdb, checks that it is still running, and ends it.
run_client() {
  local dir=$1; shift
  "$client" "$@" >"$work/client.log" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/Client.mdb" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$work/client.log" >&2
    fail "the client $* ended by itself"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# The data directory $1 has a fresh database and the installed language files.
check_data_dir() {
  local dir=$1 installed=$2
  [ "$(sqlite3 "$dir/Client.mdb" 'SELECT count(*) FROM ClientID;')" = 0 ] \
    || fail "$dir/Client.mdb is not a fresh client database"
  for file in Language.ini DefLang.dat; do
    cmp -s "$installed/$file" "$dir/$file" || fail "$file was not copied into $dir"
  done
}

step "the unpacked client on a fresh --data-dir"
data="$work/operators/desk 1"
run_client "$data" --data-dir "$data"
check_data_dir "$data" "$share/quorvel-client"

step "the unpacked client with --user-data"
run_client "$work/xdg/quorvel-client" --user-data
check_data_dir "$work/xdg/quorvel-client" "$share/quorvel-client"

step "an unusable data directory is refused"
if timeout 20 "$client" --data-dir "$data/Client.mdb/sub" 2>"$work/refused.log"; then
  fail "the client accepted a data directory below a file"
fi
grep -q "$data/Client.mdb/sub" "$work/refused.log" || fail "the refusal does not name the path"

if $install_too; then
  step "apt-get install ./$client_deb ./$sim_deb"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  trap '"${sudo[@]}" apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  "${sudo[@]}" apt-get install -y -qq "$PWD/$client_deb" "$PWD/$sim_deb" >/dev/null
  client=/usr/bin/quorvel-client
  [ "$("$client" --version)" = "quorvel-client $version" ] || fail "installed --version"
  /usr/bin/quorvel-sim --help | grep -q -- --listen || fail "installed quorvel-sim --help"
  run_client "$work/installed" --data-dir "$work/installed"
  check_data_dir "$work/installed" /usr/share/quorvel-client

  # The package tests as autopkgtest runs them: from the source tree, each
  # with a scratch directory of its own; 77 is a skip of a skippable test.
  sed -n 's/^Test-Command: //p' debian/tests/control | while read -r command; do
    step "package test: $command"
    tmp=$(mktemp -d "$work/autopkgtest.XXXXXX")
    status=0
    AUTOPKGTEST_TMP="$tmp" $command >"$tmp.log" 2>&1 || status=$?
    case $status in
      0) ;;
      77) step "  skipped: $(tail -n 1 "$tmp.log")" ;;
      *) cat "$tmp.log" >&2; fail "package test $command" ;;
    esac
  done

  step "apt-get purge ${packages[*]}"
  "${sudo[@]}" apt-get purge -y -qq "${packages[@]}" >/dev/null
  for deb in "$client_deb" "$sim_deb"; do
    left=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | while read -r f; do
      [ -e "$f" ] && echo "$f"; done || true)
    [ -z "$left" ] || fail "left behind after purging: $left"
  done
  for package in "${packages[@]}"; do
    [ -z "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v 'not-installed' || true)" ] \
      || fail "$package is not purged: $(dpkg-query -W -f='${Status}' "$package")"
  done
fi

step "all checks passed"
