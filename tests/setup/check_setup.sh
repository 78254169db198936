#!/usr/bin/env bash
# Checks the set-up's layers: a package is named in one layer only; the run layer carries nothing
# that only the tests, the Windows build, the capture or the web build need; each command asks for
# its own layers, says so one line per layer before apt starts, and is silent when all is there;
# the default build compiles the demo alone; Debian's archive has every package of every layer.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
setup=$root/scripts/setup
failures=0
fail() { echo "check_setup: $*" >&2; failures=$((failures + 1)); }
sorted_words() { tr ' ' '\n' | sed '/^$/d' | sort; }

mapfile -t layers < <("$setup" --layers)
list() { "$setup" --list "$1"; }

duplicates=$(for layer in "${layers[@]}"; do list "$layer"; done | sort | uniq -d)
[ -z "$duplicates" ] || fail "named in more than one layer:" $duplicates

test_only='wine|mingw|:i386|clang|valgrind|gtest|gmock|benchmark|xmp|xvfb|xauth|xdotool|x11-|mesa-utils|sox|ffmpeg|emscripten|chromium|firefox|webkit|pulseaudio|libpng|freetype|fonts-'
misplaced=$(list run | grep -E "$test_only" || true)
[ -z "$misplaced" ] || fail "the run layer names packages only other layers need:" $misplaced

# Each command runs against stand-ins for apt, dpkg and sudo that log every call: a package counts
# as installed when it is in $fakes/installed, and the install itself fails, so the command stops
# there (the cmake stand-in stops it too, should it get past set-up).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fakes=$scratch/fakes
mkdir -p "$fakes/bin"
cat >"$fakes/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
case "$*" in
  # The list of what installed packages provide: "ii |a, b" lines from $FAKES/provides.
  *Provides*) cat "$FAKES/provides" 2>/dev/null; exit 0 ;;
esac
grep -qxF -- "${@: -1}" "$FAKES/installed" && printf 'install ok installed'
EOF
cat >"$fakes/bin/dpkg" <<'EOF'
#!/usr/bin/env bash
echo "dpkg $*" >>"$FAKES/log"
EOF
cat >"$fakes/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKES/log"
[ "$1" != install ]
EOF
cat >"$fakes/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$FAKES/log"
exit 1
EOF
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$fakes/bin/sudo"
chmod +x "$fakes/bin/"*

# case: command | layers already installed | layers it must install, in order
cases=(
  "scripts/run||run"
  "scripts/build-windows||run windows"
  "scripts/test||run test windows capture web"
  "scripts/build-web||run web"
  "scripts/capture show.mp4||run capture"
  "scripts/package||run windows"
  "scripts/setup run test|run|test"
  "scripts/setup|${layers[*]}|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r command have want <<<"$case"
  : >"$fakes/log"
  for layer in $have; do list "$layer"; done >"$fakes/installed"
  # shellcheck disable=SC2086
  (cd "$root" && FAKES=$fakes PATH="$fakes/bin:$PATH" $command >/dev/null 2>>"$fakes/log") || true
  log=$fakes/log

  said=$(sed -n 's/^setup: installing the \([a-z]*\) layer .*/\1/p' "$log" | tr '\n' ' ' | sed 's/ $//')
  [ "$said" = "$want" ] || fail "$command: announced layers '$said', expected '$want'"
  expected=$(for layer in $want; do list "$layer"; done | sort)
  asked=$(sed -n 's/^apt-get install -y -q --no-install-recommends //p' "$log" | sorted_words)
  [ "$asked" = "$expected" ] || fail "$command: asked apt for" $asked
  if [ -z "$want" ]; then
    [ ! -s "$log" ] || fail "$command with everything installed printed or ran:" "$(cat "$log")"
    continue
  fi
  first_apt=$(grep -n -m1 '^apt-get' "$log" | cut -d: -f1)
  last_said=$(grep -n '^setup: installing' "$log" | tail -1 | cut -d: -f1)
  [ -n "$first_apt" ] && [ "$last_said" -lt "$first_apt" ] || fail "$command: announced its layers after apt started"
  adds_i386=no
  grep -qx 'dpkg --add-architecture i386' "$log" && adds_i386=yes
  [ "$adds_i386" = "$([[ " $want " == *" windows "* ]] && echo yes || echo no)" ] ||
    fail "$command: adding the i386 architecture: $adds_i386"
done

# A package that an installed one provides is there already: npm inside a Node.js build.
: >"$fakes/log"
{ list run; list web; } | grep -vx npm >"$fakes/installed"
echo "ii |nodejs-doc, npm (= 10.9.0)" >"$fakes/provides"
(cd "$root" && FAKES=$fakes PATH="$fakes/bin:$PATH" scripts/setup run web >/dev/null 2>>"$fakes/log") || true
[ ! -s "$fakes/log" ] || fail "setup run web with npm provided by Node.js printed or ran:" "$(cat "$fakes/log")"
rm -f "$fakes/provides"

# The default configuration builds the program and the libraries in it, nothing else.
cmake --preset release -B "$scratch/release" >/dev/null
executables=$(sed -n 's/^build \([^: ]*\)[^:]*: [A-Z]*_EXECUTABLE_LINKER.*/\1/p' "$scratch/release/build.ninja")
[ "$executables" = app/orvandel-skyline ] || fail "the default build links more than the demo:" $executables

# Every package is in the archive, for its architecture. The i386 packages are only listed once the
# architecture is added, which the windows layer's set-up does (scripts/test installs it first).
host_arch=$(dpkg --print-architecture)
has_i386=no
dpkg --print-foreign-architectures | grep -qx i386 && has_i386=yes
queries=()
for layer in "${layers[@]}"; do
  for p in $(list "$layer"); do
    if [[ $p == *:i386 ]] && [ $has_i386 = no ]; then
      fail "$p: the i386 architecture is not added (scripts/setup windows adds it)"
    else
      queries+=("$p")
    fi
  done
done
# One query for all (each reads the whole package list). A name apt does not know is taken as a
# pattern, and a virtual package has no record: only a record of this very package for its
# architecture counts.
records=$(apt-cache show --no-all-versions "${queries[@]}" 2>/dev/null |
  awk '/^Package: / { p = $2 } /^Architecture: / { print p ":" $2 }' | sort -u)
for p in "${queries[@]}"; do
  name=${p%%:*} arch=$host_arch
  [[ $p != *:* ]] || arch=${p#*:}
  grep -qxF -e "$name:$arch" -e "$name:all" <<<"$records" ||
    fail "$p is not in the archive (or apt's lists are missing: apt-get update)"
done

[ $failures -eq 0 ] || exit 1
echo "check_setup: ${#layers[@]} layers, ${#cases[@]} commands and the default build checked"
