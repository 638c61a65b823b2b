#!/usr/bin/env bash
# Runs a program of the win32 build under Wine.
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]   run PROGRAM in the Wine prefix PREFIX
#   wine-run.sh PREFIX --start                  only make sure the prefix's server is up
#   wine-run.sh PREFIX --stop                   stop the prefix's server and its helpers
#
# Wine's server and its helper processes (services, device drivers) outlive
# the program that started them and keep the standard streams they inherited
# from it; a test reading the program's output through a pipe would wait for
# them. So the server is started here first, persistent and with its streams
# and those of its helpers on /dev/null; programs then start in a fraction of
# a second. The server ends by itself a while after the last program, or at
# --stop.
set -u
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
# No debugger on an unhandled fault, and no downloads of optional components.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
readonly idle_seconds=120
# The Wine loader and server; wine64-run.sh names the 64-bit ones.
readonly loader="${WINE_LOADER:-wine}"
readonly server="${WINE_SERVER:-wineserver}"

start_server() {
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    # Exit status 0: a new server started, and the prefix's helpers are
    # started (and the prefix created, the first time) with it.
    # Neither the server nor the helpers may keep the lock (descriptor 9).
    if "$server" -p"$idle_seconds" </dev/null >/dev/null 2>&1 9>&-; then
      "$loader" wineboot </dev/null >/dev/null 2>&1 9>&-
    fi
  ) 9>"$WINEPREFIX/.server-lock"
}

# Wine quietly does nothing for a file that is not a Windows program; a test
# through it would pass without having run.
if [ -f "${1:-}" ] && [ "$(head -c 2 "$1")" != "MZ" ]; then
  echo "$0: $1 is not a Windows program" >&2
  exit 126
fi

case "${1:-}" in
  --start) start_server ;;
  --stop) "$server" -k </dev/null >/dev/null 2>&1; exit 0 ;;
  "") echo "usage: $0 PREFIX PROGRAM [ARGUMENT...] | --start | --stop" >&2; exit 2 ;;
  *) start_server; exec "$loader" "$@" ;;
esac
