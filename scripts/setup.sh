#!/usr/bin/env bash
# setup.sh - installs the missing Debian packages, configures and builds.
#   setup.sh run    release build, then starts the game
#   setup.sh test   sanitizer build, then runs every test; then the threaded suites under
#                   ThreadSanitizer (build/tsan; VOQ_TSAN=0 leaves that pass out)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-test}"
shift || true

mapfile -t wanted < <(grep -v '^\s*#' "$here/scripts/packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root, then try again:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

jobs="${VOQ_JOBS:-$(nproc)}"
case "$mode" in
  run)
    cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOQ_SANITIZE=OFF -DVOQ_BUILD_TESTS=OFF
    cmake --build "$here/build/release" -j "$jobs"
    data="${XDG_DATA_HOME:-$HOME/.local/share}/voq_connect"
    mkdir -p "$data/server"
    server_pid=""
    # The hosted services, on loopback, for as long as the game runs.
    if "$here/build/release/tools/localserver/localserver" --port 8741 --data "$data/server" \
        --achievements "$here/Resources/config/achievement.json" \
        --seed-from "$here/Resources/config/gameconfig.json" > "$data/server/localserver.log" 2>&1 &
    then
      server_pid=$!
      trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null' EXIT
      sleep 0.5
      kill -0 "$server_pid" 2>/dev/null || { echo "local server did not start (see $data/server/localserver.log)"; server_pid=""; }
    fi
    "$here/build/release/desktop/voq_game" --data-dir "$data" "$@"
    ;;
  test)
    cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOQ_SANITIZE=ON
    cmake --build "$here/build/test" -j "$jobs"
    (cd "$here/build/test" && ctest --output-on-failure -j "$jobs" "$@")
    [ "${VOQ_TSAN:-1}" = "0" ] && exit 0
    # The threaded suites once more under ThreadSanitizer, in a build of their own that holds only
    # what they need: the services and the database client, the local server, the loaders (the
    # texture loader, the loading scene), the game-thread queue, the sound output's opening.
    suites="services data engine_kinds engine_core startup menus support audio"
    targets=()
    for s in $suites; do targets+=("${s}_tests"); done
    targets+=(menus_flow_tests)
    cmake -S "$here" -B "$here/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOQ_SANITIZE=thread \
      -DVOQ_TEST_SUITES="${suites// /;}" -DCMAKE_DISABLE_FIND_PACKAGE_Java=ON
    # The runtime wants the fixed address layout on kernels with a wide address randomisation; the
    # build runs the test programs too (to list their tests).
    norandom=()
    setarch "$(uname -m)" -R true 2>/dev/null && norandom=(setarch "$(uname -m)" -R)
    "${norandom[@]}" cmake --build "$here/build/tsan" -j "$jobs" --target "${targets[@]}"
    cd "$here/build/tsan"
    TSAN_OPTIONS="second_deadlock_stack=1 suppressions=$here/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}" \
      exec "${norandom[@]}" ctest --output-on-failure -j "$jobs" "$@"
    ;;
  *)
    echo "usage: setup.sh run|test" >&2
    exit 2
    ;;
esac
