# Sourced by the Wine tests: a fresh 32-bit prefix of their own that asks a user nothing.

# freshWinePrefix WORK: empties WORK and points Wine and HOME into it.
freshWinePrefix() {
  rm -rf "$1"
  mkdir -p "$1/home"
  export WINEPREFIX="$1/prefix" WINEARCH=win32 HOME="$1/home"
  # No Mono or Gecko installers: their dialogs would wait for a user.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# bootWinePrefix LOG: creates the prefix (Wine's messages into LOG) and waits until its server is
# idle; false when the prefix cannot be created.
bootWinePrefix() {
  wine wineboot -i >"$1" 2>&1 || return 1
  wineserver -w
  return 0
}
