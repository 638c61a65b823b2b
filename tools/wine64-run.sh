#!/usr/bin/env bash
# Runs a program of the win64 build under 64-bit Wine; the arguments are those
# of wine-run.sh.
#
# The 64-bit loader is started by its path: Debian puts no wine64 on the
# PATH, and where the 32-bit Wine is installed too, `wine` starts the 32-bit
# loader, which a machine that runs only 64-bit programs refuses. The prefix
# is a 64-bit one (made so at its first start) and its server the 64-bit one.
export WINE_LOADER=/usr/lib/wine/wine64
export WINE_SERVER=/usr/lib/wine/wineserver64
export WINESERVER="$WINE_SERVER"  # the one the loader itself would start
export WINEARCH=win64
exec "$(dirname "$0")/wine-run.sh" "$@"
