#!/usr/bin/env bash
# Builds the Debian packages (`make package`: quorvel-client, quorvel-page,
# quorvel-client-common and quorvel-sim) and checks what a workstation and a
# monitoring server get from them: lintian, the packages' fields and files,
# quorvel-page's dependencies and linked libraries (no window libraries), the
# desktop entry, the AppStream metainfo, the manual pages and quorvel-page's
# examples, then the unpacked client itself, started offscreen on fresh data
# directories.
#
# With --install it also installs the packages with apt-get: first
# quorvel-page and quorvel-sim without the client, as a monitoring server
# would, running the package tests of debian/tests that do not need the
# client; then quorvel-client, starting the installed client and running the
# other package tests. It then purges the packages, checking that nothing is
# left (as root or through sudo). It refuses to run when any of the packages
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

packages=(quorvel-client quorvel-client-common quorvel-page quorvel-sim)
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
deb_of() { # package [architecture]
  echo "$build/${1}_${debversion}_${2:-$arch}.deb"
}
client_deb=$(deb_of quorvel-client)
common_deb=$(deb_of quorvel-client-common all)
page_deb=$(deb_of quorvel-page)
sim_deb=$(deb_of quorvel-sim)
all_debs=("$client_deb" "$common_deb" "$page_deb" "$sim_deb")
changes="$build/quorvel-client_${debversion}_${arch}.changes"

step "building ${all_debs[*]}"
make --no-print-directory package PACKAGE_BUILD="$build"
for file in "${all_debs[@]}" "$changes"; do
  [ -f "$file" ] || fail "make package did not build $file"
done
debs=$(find "$build" -maxdepth 1 -name '*.deb' | sort)
[ "$debs" = "$(printf '%s\n' "${all_debs[@]}" | sort)" ] || fail "make package built other packages: $debs"

step "lintian"
# An override, when one is needed, goes to debian/PACKAGE.lintian-overrides with its reason.
lintian --fail-on error,warning "$changes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step "package fields"
for package in "${packages[@]}"; do
  deb=$(deb_of "$package")
  [ "$package" != quorvel-client-common ] || deb=$common_deb
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name of $deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$debversion" ] || fail "version of $deb"
done
[ "$(dpkg-deb -f "$common_deb" Architecture)" = all ] || fail "quorvel-client-common is not Architecture: all"

# The package names of a relation field, one a line, without versions.
names_in() { # deb field
  dpkg-deb -f "$1" "$2" | tr ',|' '\n' | sed 's/(.*//; s/:any//; s/ //g' | grep . || true
}
needs() { # deb field name...
  local deb=$1 field=$2 names name; shift 2
  names=$(names_in "$deb" "$field")
  for name in "$@"; do
    grep -qx -- "$name" <<<"$names" || fail "$(dpkg-deb -f "$deb" Package)'s $field lacks $name: $(dpkg-deb -f "$deb" "$field")"
  done
}
# What a package for a machine without a display must not bring.
window_packages='^(libqt6gui6|libqt6widgets6|libqt6opengl6|qt6-qpa-plugins|fontconfig|fontconfig-config|libfontconfig1|libfreetype6|fonts-.*|libx11-6|libxcb.*|libxkbcommon.*|libgl1|libegl1|libopengl0|qt6-translations-l10n)$'
exact_common="quorvel-client-common (= $debversion)"

needs "$client_deb" Depends libqt6widgets6 libqt6network6 libqt6sql6-sqlite libsqlite3-0 quorvel-client-common
[[ "$(dpkg-deb -f "$client_deb" Depends)" == *"$exact_common"* ]] || fail "quorvel-client does not depend on $exact_common"
needs "$client_deb" Recommends quorvel-page
needs "$client_deb" Suggests quorvel-sim

needs "$page_deb" Depends libqt6core6 libqt6network6 libqt6sql6 libqt6sql6-sqlite quorvel-client-common
[[ "$(dpkg-deb -f "$page_deb" Depends)" == *"$exact_common"* ]] || fail "quorvel-page does not depend on $exact_common"
unwanted=$(names_in "$page_deb" Depends | grep -E -e "$window_packages" -e '^quorvel-client$' || true)
[ -z "$unwanted" ] || fail "quorvel-page depends on $unwanted"

[ -z "$(names_in "$common_deb" Depends | grep -v '^quorvel' || true)" ] \
  || fail "quorvel-client-common depends on libraries: $(dpkg-deb -f "$common_deb" Depends)"
[ "$(dpkg-deb -f "$common_deb" Multi-Arch)" = foreign ] || fail "quorvel-client-common is not Multi-Arch: foreign"

# Upgrades from the versions whose quorvel-client held quorvel-page and the data.
for deb in "$page_deb" "$common_deb"; do
  for field in Breaks Replaces; do
    [[ "$(dpkg-deb -f "$deb" "$field")" == "quorvel-client (<< "* ]] \
      || fail "$(dpkg-deb -f "$deb" Package) has no $field on an older quorvel-client"
  done
done
needs "$sim_deb" Depends libqt6network6

# Each package's files (not directories), as absolute paths.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print substr($6, 2)}'; }
# The files a package must hold, and the paths of which it holds nothing.
check_files() { # deb present... -- absent...
  local deb=$1 files; shift
  files=$(files_of "$deb")
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    grep -qxF -- "$1" <<<"$files" || fail "$deb lacks $1"
    shift
  done
  [ $# -gt 0 ] && shift
  local path
  for path in "$@"; do
    ! awk -v path="$path" 'index($0, path) == 1 {found = 1} END {exit !found}' <<<"$files" \
      || fail "$deb holds $path"
  done
  local outside
  outside=$(files_of "$deb" | grep -v '^/usr/' | grep -vx /etc/quorvel-client/defaults.ini || true)
  [ -z "$outside" ] || fail "files of $deb outside /usr and /etc/quorvel-client: $outside"
}
examples=/usr/share/doc/quorvel-page/examples
check_files "$client_deb" /usr/bin/quorvel-client /etc/quorvel-client/defaults.ini \
  /usr/share/applications/example.quorvel.client.desktop /usr/share/metainfo/example.quorvel.client.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/quorvel-client.svg /usr/share/icons/hicolor/48x48/apps/quorvel-client.png \
  /usr/share/man/man1/quorvel-client.1.gz /usr/share/doc/quorvel-client/copyright \
  /usr/share/doc/quorvel-client/changelog.Debian.gz \
  -- /usr/bin/quorvel-page /usr/bin/quorvel-sim /usr/share/quorvel-client/ /usr/share/man/man1/quorvel-page \
  /usr/share/man/man1/quorvel-sim
check_files "$common_deb" /usr/share/quorvel-client/Language.ini /usr/share/quorvel-client/DefLang.dat \
  /usr/share/quorvel-client/schema.sql /usr/share/doc/quorvel-client-common/copyright \
  -- /usr/bin/ /usr/share/man/ /etc/
check_files "$page_deb" /usr/bin/quorvel-page /usr/share/man/man1/quorvel-page.1.gz \
  "$examples/notify-by-pager" "$examples/notify-by-pager.cfg" "$examples/exit-statuses.txt" \
  /usr/share/doc/quorvel-page/copyright \
  -- /usr/bin/quorvel-client /usr/bin/quorvel-sim /usr/share/quorvel-client/ /etc/
check_files "$sim_deb" /usr/bin/quorvel-sim /usr/share/man/man1/quorvel-sim.1.gz \
  /usr/share/doc/quorvel-sim/copyright -- /usr/bin/quorvel-client /usr/bin/quorvel-page /etc/

# One unpacked tree of all four, as they lie when installed together.
for deb in "${all_debs[@]}"; do
  dpkg-deb -x "$deb" "$work/root"
done
defaults="$work/root/etc/quorvel-client/defaults.ini"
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
for program in quorvel-client quorvel-page quorvel-sim; do
  page="$share/man/man1/$program.1.gz"
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
zcat "$share/man/man1/quorvel-page.1.gz" | grep -qF "$examples" || fail "quorvel-page(1) does not name $examples"

step "quorvel-page's examples and libraries"
# The script is copied into place as it is: executable, plain POSIX sh,
# paging with the alert's text from standard input.
script="$work/root$examples/notify-by-pager"
[ -x "$script" ] || fail "$examples/notify-by-pager is not executable"
[ "$(head -n 1 "$script")" = '#!/bin/sh' ] || fail "notify-by-pager is not a /bin/sh script"
dash -n "$script" || fail "notify-by-pager is not valid POSIX sh"
grep -q 'quorvel-page --data-dir .* --truncate' "$script" || fail "notify-by-pager does not page with --truncate"
for macro in NOTIFICATIONTYPE HOSTNAME SERVICEDESC SERVICESTATE SERVICEOUTPUT; do
  grep -q "command_line.*\\\$$macro\\\$.*notify-by-pager" "$work/root$examples/notify-by-pager.cfg" \
    || fail "notify-by-pager.cfg has no command line with \$$macro\$"
done
# The program itself links no window, font or X library, directly or through
# the libraries it loads.
page_program="$usr/bin/quorvel-page"
needed=$(objdump -p "$page_program" | awk '$1 == "NEEDED" {print $2}')
for library in libQt6Core libQt6Network libQt6Sql; do
  grep -q "^$library\." <<<"$needed" || fail "quorvel-page does not link $library: $needed"
done
window_libraries='^(libQt6Gui|libQt6Widgets|libQt6OpenGL|libQt6XcbQpa|libfontconfig|libfreetype|libX11|libxcb|libxkbcommon|libGL|libEGL|libOpenGL)[.-]'
linked=$(ldd "$page_program" | awk '{print $1}')
unwanted=$(grep -E "$window_libraries" <<<"$linked" || true)
[ -z "$unwanted" ] || fail "quorvel-page links window libraries: $unwanted"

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
"$usr/bin/quorvel-sim" --help | grep -q -- --listen || fail "quorvel-sim --help"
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
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  trap '"${sudo[@]}" apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

  # The package tests as autopkgtest runs them: from the source tree, each
  # with a scratch directory of its own; 77 is a skip of a skippable test.
  # With "client", the tests whose Depends name quorvel-client; without, the others.
  run_package_tests() { # client|no-client
    local depends command status tmp
    awk 'BEGIN {RS = ""; FS = "\n"}
      { command = ""; depends = ""; field = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          if ($i ~ /^[ \t]/) { if (field == "Depends") depends = depends $i; continue }
          field = $i; sub(/:.*/, "", field)
          if (field == "Test-Command") { command = $i; sub(/^Test-Command: */, "", command) }
          if (field == "Depends") { depends = $i; sub(/^Depends: */, "", depends) }
        }
        if (command != "") print depends "\t" command }' debian/tests/control |
      while IFS=$'\t' read -r depends command; do
        if tr ', ' '\n' <<<"$depends" | grep -qx quorvel-client; then
          [ "$1" = client ] || continue
        else
          [ "$1" = no-client ] || continue
        fi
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
  }

  # A monitoring server: quorvel-page (which brings quorvel-client-common)
  # and the simulator, without the client and its window libraries.
  step "apt-get install ./$page_deb ./$common_deb ./$sim_deb"
  "${sudo[@]}" apt-get install -y -qq "$PWD/$page_deb" "$PWD/$common_deb" "$PWD/$sim_deb" >/dev/null
  ! installed quorvel-client || fail "installing quorvel-page brought quorvel-client"
  # What apt would bring for quorvel-page on a bare machine, however far down.
  brought=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances quorvel-page | grep -v '^ ' | sort -u)
  grep -qx libqt6network6 <<<"$brought" || fail "apt-cache found no dependencies of quorvel-page: $brought"
  unwanted=$(grep -E -e "$window_packages" -e '^quorvel-client$' <<<"$brought" || true)
  [ -z "$unwanted" ] || fail "quorvel-page brings $unwanted"
  [ "$(/usr/bin/quorvel-page --version)" = "quorvel-page $version" ] || fail "installed quorvel-page --version"
  run_package_tests no-client

  step "apt-get install ./$client_deb"
  "${sudo[@]}" apt-get install -y -qq "$PWD/$client_deb" >/dev/null
  client=/usr/bin/quorvel-client
  [ "$("$client" --version)" = "quorvel-client $version" ] || fail "installed --version"
  /usr/bin/quorvel-sim --help | grep -q -- --listen || fail "installed quorvel-sim --help"
  run_client "$work/installed" --data-dir "$work/installed"
  check_data_dir "$work/installed" /usr/share/quorvel-client
  run_package_tests client

  step "apt-get purge ${packages[*]}"
  "${sudo[@]}" apt-get purge -y -qq "${packages[@]}" >/dev/null
  for deb in "${all_debs[@]}"; do
    left=$(files_of "$deb" | while read -r f; do [ -e "$f" ] && echo "$f"; done || true)
    [ -z "$left" ] || fail "left behind after purging: $left"
  done
  for package in "${packages[@]}"; do
    [ -z "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v 'not-installed' || true)" ] \
      || fail "$package is not purged: $(dpkg-query -W -f='${Status}' "$package")"
  done
fi

step "all checks passed"
