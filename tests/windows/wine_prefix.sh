# Sourced by the scripts that run zelkora.exe under Wine, after they make $work: everything
# Wine keeps lives in a prefix under it, removed with it at exit. The Wine server is stopped
# with wineserver -k, never by a signal (that would orphan its services).
export WINEPREFIX="$work/wine" WINEDEBUG=-all
# No Mono or Gecko: zelkora.exe needs neither, and looking for them costs time.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine_cleanup() {
  if [[ -d $WINEPREFIX ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap wine_cleanup EXIT

# One server for the whole script, so that each run starts in milliseconds instead of half a
# second. The prefix is made while it runs, and the services Wine starts stay up with it,
# apart from any run whose output is read: started by such a run, they would hold its pipe
# open until they end.
wine_start() {
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >/dev/null 2>&1 </dev/null
}
