# Shared by scripts/test and scripts/demo: installs what is missing and sets up a private display and
# a private Wine prefix, so a run never touches the user's own display or prefix and two runs don't collide.

QJX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

qjx_log() { printf '\n=== %s\n' "$*"; }

# Runs the calling script again with address randomisation off, for itself and every process it starts,
# when the machine allows it; call it first, with the script's arguments. Wine's loader fails about one
# start in 3000 ("failed to map the shared user data", exit code 1 before the program runs) when the
# random layout has put something where Windows keeps that page; from a fixed layout it never does.
qjx_fixed_address_layout() {
  local persona
  persona=$(cat /proc/self/personality 2>/dev/null) || return 0
  (( (16#$persona & 0x0040000) == 0 )) || return 0  # ADDR_NO_RANDOMIZE is already set
  command -v setarch >/dev/null 2>&1 || return 0
  setarch "$(uname -m)" -R true 2>/dev/null || return 0
  exec setarch "$(uname -m)" -R "$0" "$@"
}

# Debian packages and the command that tells each is there.
QJX_PACKAGES=(
  "cmake:cmake" "ninja:ninja-build" "g++:g++" "python3:python3"
  "/usr/src/googletest/CMakeLists.txt:googletest" "/usr/include/gtest/gtest.h:libgtest-dev"
  "/usr/include/benchmark/benchmark.h:libbenchmark-dev"
  "x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix"
  "wine:wine" "wine64:wine64" "Xvfb:xvfb" "xdotool:xdotool" "xwd:x11-apps"
  "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc:fonts-wqy-microhei"
  "/usr/lib/python3/dist-packages/markdown/__init__.py:python3-markdown" "git:git" "setarch:util-linux"
)

# Debian's own Python, for which the distribution's packages (python3-markdown) are installed, whatever
# other python3 comes first on PATH.
QJX_PYTHON=/usr/bin/python3
[[ -x $QJX_PYTHON ]] || QJX_PYTHON=python3

qjx_install_deps() {
  local missing=() entry probe pkg
  for entry in "${QJX_PACKAGES[@]}"; do
    probe=${entry%%:*}; pkg=${entry#*:}
    if [[ $probe == /* ]]; then [[ -e $probe ]] || missing+=("$pkg")
    else command -v "$probe" >/dev/null 2>&1 || missing+=("$pkg"); fi
  done
  # wine64 lives outside PATH on Debian.
  if [[ " ${missing[*]} " == *" wine64 "* ]] && [[ -x /usr/lib/wine/wine64 ]]; then
    missing=("${missing[@]/wine64}")
  fi
  local want=()
  for pkg in "${missing[@]}"; do [[ -n $pkg ]] && want+=("$pkg"); done
  ((${#want[@]} == 0)) && return 0
  qjx_log "installing: ${want[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages (${want[*]}): run as root on Debian, or install them" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${want[@]}"
}

QJX_XVFB_PID=
QJX_OWN_DISPLAY=0

# Starts a private virtual X display (of the size given, else $QJX_DISPLAY_SIZE, else 1280x1024) on a free
# number and exports DISPLAY.
qjx_start_display() {
  local size=${1:-${QJX_DISPLAY_SIZE:-1280x1024}} fifo dir
  dir=$(mktemp -d)
  fifo=$dir/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  QJX_XVFB_PID=$!
  local num
  read -r -t 20 num <"$fifo" || { echo "Xvfb did not start" >&2; return 1; }
  rm -rf "$dir"
  export DISPLAY=":$num"
  QJX_OWN_DISPLAY=1
}

# A private Wine prefix inside the build tree, with a wineserver kept alive for the whole run so each
# program starts in a fraction of a second instead of ~10 s.
qjx_start_wine() {
  local prefix=$1
  export WINEPREFIX=$prefix
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  # Keeps a new prefix from offering to download its .NET and HTML add-ons.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$prefix"
  wineserver -p
  wineboot -i >/dev/null 2>&1 || true
  # Windows links its UI fonts to a Chinese font; a fresh Wine prefix does not, and would draw boxes.
  if [[ ! -e $prefix/.qjx-fontlink ]]; then
    local face
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Microsoft Sans Serif"; do
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 || true
    done
    touch "$prefix/.qjx-fontlink"
  fi
}

qjx_stop_wine() {
  [[ -n ${WINEPREFIX:-} ]] && wineserver -k >/dev/null 2>&1 || true
}

qjx_stop_display() {
  if [[ -n $QJX_XVFB_PID ]]; then kill "$QJX_XVFB_PID" 2>/dev/null || true; wait "$QJX_XVFB_PID" 2>/dev/null || true; fi
  QJX_XVFB_PID=
}

# Ends the processes named NAME that run in this run's Wine prefix; other runs are left alone.
qjx_kill_ours() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=${WINEPREFIX:-}"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
}
