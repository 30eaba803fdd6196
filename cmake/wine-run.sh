#!/bin/sh
# Runs a program under wine for the tests, with one wine server kept for the
# prefix (named by WINEPREFIX) across the run, so that each start costs a
# fraction of a second instead of booting the prefix's services anew.
#
# Usage: wine-run.sh WINE WINESERVER PROGRAM [ARGS...]
#        wine-run.sh WINE WINESERVER --start   (the server, nothing run)
#        wine-run.sh WINE WINESERVER --stop    (ends the server it started)
#
# The server and the services that wineboot starts outlive the program:
# they are started with no descriptor of the caller's open, or CTest would
# wait on them for the pipes they hold. A server already running for the
# prefix (one kept by the benchmark, say) is used and left running; --start
# runs wineboot for it all the same, in case it has no services yet (the
# first program would start them, holding its pipes). The server ends by
# itself a minute after the last program, if --stop never comes.
set -u
wine=$1
wineserver=$2
shift 2
mark=$WINEPREFIX.started

if [ "${1-}" = --stop ]; then
  if [ -e "$mark" ]; then
    rm -f "$mark"
    timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1
  fi
  exit 0
fi

mkdir -p "$WINEPREFIX"
boot=no
if "$wineserver" -p60 </dev/null >/dev/null 2>&1; then
  : >"$mark"
  boot=yes
fi
if [ "$boot" = yes ] || [ "${1-}" = --start ]; then
  # Makes the prefix on the first run and starts its services.
  timeout 240 "$wine" wineboot -i </dev/null >/dev/null 2>&1 || {
    echo "wine-run.sh: wineboot failed or took over 240 s" >&2
    exit 1
  }
fi
[ "${1-}" = --start ] && exit 0
if [ "${RECECHO_WINE_RETRY-}" = 1 ]; then
  # For programs that read no input, so that a second run sees what the
  # first saw: now and then wine's own process dies of a segmentation fault
  # as it exits, after the program has finished. That is wine's, not the
  # program's (a program's own crash ends with a Windows exception code),
  # and the program is run once more.
  "$wine" "$@"
  status=$?
  [ "$status" -ne 139 ] && exit "$status"
  echo "wine-run.sh: wine itself crashed (SIGSEGV); running the program again" >&2
fi
exec "$wine" "$@"
