#!/bin/bash
# The terminal matrix: runs the editor in X terminal emulators on a private X
# server (Xvfb), drives them with xdotool as a user would and prints a table
# of what worked, terminal by terminal.
#
#   bash scripts/terminal-matrix.sh [options] [TERMINAL...]
#
# TERMINAL is any of: xterm urxvt st mlterm xfce4-terminal lxterminal kitty
# alacritty tmux screen (tmux and screen run inside an xterm); all of them
# when none is named. Options:
#   --zeb PATH      the editor to run (default: build/default/zeb)
#   --rows "25 24"  the terminal heights to try, in rows
#   --checks LIST   (with --ci) the checks that must say yes, comma-separated
#   --ci            exit 1 when a check of LIST says neither yes nor a named
#                   limit of the terminal, 77 when a terminal is not installed
#   --keep DIR      keep screenshots, probes and files of every run in DIR
#   --install       install every terminal's Debian package first (apt-get)
#
# What is watched: the screen through screenshots (xwd), averaged to one
# colour per character cell; the files the editor saves; the window's title;
# and, before the editor starts and after it ends, the terminal's answers to
# mode queries and the bytes it sends for a click, a wheel turn, Alt+I and Up
# (the same before and after means the editor gave every mode back).
set -u

# The waits poll often; they pause with bash's read on a pipe that never
# has data, and read the clock from EPOCHREALTIME, so that a look costs no
# process (sleep, date) of its own.
exec {PAUSE_FD}<> <(:)
pause() { read -r -t "$1" -u "$PAUSE_FD" _ || :; }
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

SCRIPT=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ALL_TERMINALS="xterm urxvt st mlterm xfce4-terminal lxterminal kitty alacritty tmux screen"
CHECKS="start click drag wheel edges menus file alt_i ctrl_y esc modes title screen"

# ---------------------------------------------------------------------------
# Inside the terminal: title stack test, calibration picture, probe, the
# editor, probe again. What the terminal sends is read with bash's own read
# (no process a byte), as bytes (LC_ALL=C), in raw mode.
# ---------------------------------------------------------------------------

# Waits up to $2 seconds for the file $1.
inside_wait_file() {
  local n=0
  while [ ! -e "$1" ] && [ $n -lt $(($2 * 20)) ]; do
    pause 0.05
    n=$((n + 1))
  done
}

# Reads what the terminal sends up to the character $1, for up to $2
# seconds, into the file $3 as hex words ("1b 5b ... "), with the character
# that ended it when $4 is "with-end". Fails when it did not come. The
# reading takes bytes as they are (LC_ALL=C) and never more than it needs.
inside_read_until() {
  (
    export LC_ALL=C
    got="" status=0
    IFS= read -r -d "$1" -t "$2" got || status=1
    { [ -z "$got" ] || printf '%s' "$got" | od -An -v -tx1 | tr -s ' \n' '  ' | sed 's/^ //'
      [ $status = 1 ] || [ "${4:-}" != with-end ] || printf '%02x ' "'$1"; } > "$3"
    exit $status
  )
}

# Returns once the terminal has answered DA1, so has taken in all output
# before it.
inside_sync() {
  local saved
  saved=$(stty -g)
  stty raw -echo min 1 time 0
  printf '\033[c'
  inside_read_until c 10 /dev/null
  stty "$saved"
}

# The terminal's answers to mode queries, then the bytes it sends until a q
# (the matrix types a click, wheel turns, Alt+I, Up and q), into probe-$1.*.
inside_probe() {
  local saved
  saved=$(stty -g)
  stty raw -echo min 1 time 0
  # DECRQM for cursor keys, autowrap, cursor shown, mouse modes, focus
  # events, SGR and pixel mouse, meta sends escape, alternate screen,
  # bracketed paste; the kitty keyboard flags; DA1 answers last.
  printf '\033[?1$p\033[?7$p\033[?25$p\033[?1000$p\033[?1002$p\033[?1003$p\033[?1004$p'
  printf '\033[?1006$p\033[?1016$p\033[?1036$p\033[?1049$p\033[?2004$p\033[?u\033[c'
  inside_read_until c 10 "probe-$1.answers" with-end
  if [ "$1" = before ]; then
    # How many reports a notch of the wheel gives, with SGR mouse reports on.
    printf '\033[?1000h\033[?1006h'
    : > "probe-$1.wheel-ready"
    inside_read_until q 20 "probe-$1.wheel"
    printf '\033[?1006l\033[?1000l'
  fi
  : > "probe-$1.ready"
  local end=none
  inside_read_until q 30 "probe-$1.input" && end=q
  stty "$saved"
  echo $end > "probe-$1.done"
}

inside() {
  local dir=$1 zeb=$2 name=$3
  cd "$dir" || exit 1
  # Whether the terminal keeps a title stack: push, retitle, pop.
  printf '\033]2;%s-stack\007\033[22;0t\033]2;%s-pushed\007\033[23;0t' "$name" "$name"
  inside_sync
  : > stack.ready
  # A picture of known colour in every cell (256-colour index 201 is
  # #ff00ff in every terminal) shows where the cells are on the screen.
  set -- $(stty size)
  printf '\033[H\033[48;5;201m'
  i=1
  while [ "$i" -lt "$1" ]; do printf '%*s' "$2" ''; i=$((i + 1)); done
  printf '%*s\033[0m' $(($2 - 1)) ''
  echo "$1 $2" > size
  tty > tty
  inside_probe before
  sh -c 'echo $$ > zeb.pid; exec "$0" --console=terminal 2> zeb.err' "$zeb" {PAUSE_FD}<&-
  echo $? > zeb.status
  inside_probe after
  : > inside.done
  inside_wait_file close 120
}

if [ "${1:-}" = --inside ]; then
  shift
  inside "$@"
  exit 0
fi

# ---------------------------------------------------------------------------
# Outside: the X server, the terminals, the input and the oracles.
# ---------------------------------------------------------------------------

ZEB="$ROOT/build/default/zeb"
ROWS_LIST="25 24"
REQUIRED=""
CI=0
KEEP=""
INSTALL=0
TERMINALS=""
while [ $# -gt 0 ]; do
  case $1 in
    --zeb) ZEB=$2; shift ;;
    --rows) ROWS_LIST=$2; shift ;;
    --checks) REQUIRED=$2; shift ;;
    --ci) CI=1 ;;
    --keep) KEEP=$2; shift ;;
    --install) INSTALL=1 ;;
    -h|--help) sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "terminal-matrix: unknown option $1" >&2; exit 2 ;;
    *) TERMINALS="$TERMINALS $1" ;;
  esac
  shift
done
[ -n "$TERMINALS" ] || TERMINALS=$ALL_TERMINALS
[ -n "$REQUIRED" ] || REQUIRED=$(echo $CHECKS | tr ' ' ',')

# The program each terminal needs, and its Debian package.
program_of() {
  case $1 in
    urxvt) echo urxvt ;; st) echo stterm ;; tmux|screen) echo "$1" ;; *) echo "$1" ;;
  esac
}
package_of() {
  case $1 in
    urxvt) echo rxvt-unicode ;; st) echo stterm ;; *) echo "$1" ;;
  esac
}

if [ $INSTALL = 1 ]; then
  pkgs="xvfb xdotool x11-apps imagemagick xterm"
  for t in $TERMINALS; do pkgs="$pkgs $(package_of "$t")"; done
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $pkgs || exit 1
fi

for p in Xvfb xdotool xwd convert; do
  if ! command -v $p > /dev/null 2>&1; then
    echo "terminal-matrix: $p is not installed (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done
if [ ! -x "$ZEB" ]; then
  echo "terminal-matrix: no editor at $ZEB (build it first, or give --zeb)" >&2
  exit 2
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zeb-matrix.XXXXXX")
XVFB_PID=""
TERM_PID=""
cleanup() {
  [ -n "$TERM_PID" ] && kill "$TERM_PID" 2> /dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
  if [ -n "$KEEP" ]; then
    mkdir -p "$KEEP" && cp -r "$WORK"/. "$KEEP"/
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The private X server: it picks a free display and names it on a pipe.
start_xvfb() {
  mkfifo "$WORK/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "$WORK/display" > /dev/null 2>&1 {PAUSE_FD}<&- &
  XVFB_PID=$!
  local num=""
  read -r -t 20 num < "$WORK/display"
  if [ -z "$num" ]; then
    echo "terminal-matrix: Xvfb did not start" >&2
    exit 77
  fi
  export DISPLAY=":$num"
  unset WAYLAND_DISPLAY
}


# Waits up to $1 seconds for the file $2.
wait_file() {
  local until=$(($(now_ms) + $1 * 1000))
  while [ ! -e "$2" ]; do
    [ "$(now_ms)" -lt $until ] || return 1
    pause 0.05
  done
}

# --- the screen, as one average colour per cell -----------------------------

# Calibration: X0 Y0 (top left of the cells), BW BH (width and height of
# ROWS0 rows of 80 cells), from the picture of colour #ff00ff.
X0=0 Y0=0 BW=0 BH=0 ROWS0=25 ROWS=25
calibrate() {
  local until=$(($(now_ms) + 10000)) last="" box
  while [ "$(now_ms)" -lt $until ]; do
    box=$(calibration_box)
    # Two shots alike: the terminal has painted the whole picture.
    [ -n "$box" ] && [ "$box" = "$last" ] && break
    last=$box
    pause 0.1
  done
  # WxH+X+Y
  BW=${box%%x*}
  box=${box#*x}
  BH=${box%%+*}
  box=${box#*+}
  X0=${box%%+*}
  Y0=${box#*+}
  [ "$BW" -gt 80 ] 2> /dev/null && [ "$BH" -gt "$ROWS0" ] 2> /dev/null
}
# The box of colour #ff00ff in the terminal's window, as WxH+X+Y.
calibration_box() {
  local box
  xwd -id "$WID" -silent > "$CASE/calibration.xwd" 2> /dev/null || return 1
  # A black frame, so that the box is that of the colour, whatever the
  # window's corners show.
  box=$(convert "xwd:$CASE/calibration.xwd" -fuzz 12% -fill black +opaque '#ff00ff' \
    -bordercolor black -border 1 -format '%@' info: 2> /dev/null) || return 1
  local x=${box#*+}
  echo "${box%%+*}+$((${x%%+*} - 1))+$((${x#*+} - 1))"
}

# The window's x and y of a cell's upper left quarter (col, terminal row).
cell_x() { echo $((X0 + (4 * $1 + 1) * BW / 320)); }
cell_y() { echo $((Y0 + (4 * $1 + 1) * BH / (4 * ROWS0))); }

# Takes a screenshot and averages it to $CASE/grid: "col row r g b" lines.
snap() {
  local h=$((ROWS * BH / ROWS0))
  # The cells' colours as raw bytes, three a cell, row by row (ImageMagick's
  # text form would cost more than the rest of the look).
  xwd -id "$WID" -silent > "$CASE/shot.xwd" 2> /dev/null &&
    convert "xwd:$CASE/shot.xwd" -crop "${BW}x${h}+${X0}+${Y0}" +repage -filter box \
      -resize "80x${ROWS}!" -depth 8 rgb:- 2> /dev/null | od -An -v -tu1 -w3 |
    awk '{ print (NR - 1) % 80, int((NR - 1) / 80), $1, $2, $3 }' > "$CASE/grid"
}

# Evaluates an awk condition over the grid: cls(col, row) is a cell's class
# (dark lit blue green warm red magenta), count(row, c0, c1, class) counts them
# ("colour" counts every class with a hue). Terminals differ in their
# palettes (one's green is another's yellow), so only blue, the menu bar's,
# is told apart from the other hues.
GRID_AWK='
function cls(c, r,   k, R, G, B, mx, mn, h) {
  k = c SUBSEP r
  if (!(k in red)) return "none"
  R = red[k]; G = green[k]; B = blue[k]
  if (R + G + B < 110) return "dark"
  mx = R; if (G > mx) mx = G; if (B > mx) mx = B
  mn = R; if (G < mn) mn = G; if (B < mn) mn = B
  if (mx - mn < 0.18 * mx) return "lit"
  # By hue, so that the palettes of all terminals (and the VGA own) agree.
  if (mx == R) h = 60 * (G - B) / (mx - mn)
  else if (mx == G) h = 120 + 60 * (B - R) / (mx - mn)
  else h = 240 + 60 * (R - G) / (mx - mn)
  if (h < 0) h += 360
  if (h >= 270 && h <= 330) return "magenta"
  if (h >= 190 && h < 270) return "blue"
  if (h >= 75 && h < 165) return "green"
  if (h >= 15 && h < 75) return "warm"
  return "red"
}
function coloured(c, r,   k) { k = cls(c, r); return k != "dark" && k != "lit" && k != "none" }
function count(r, c0, c1, want,   c, n) {
  n = 0
  for (c = c0; c <= c1; c++) if (want == "colour" ? coloured(c, r) : cls(c, r) == want) n++
  return n
}
function sum(c, r,   k) { k = c SUBSEP r; return red[k] + green[k] + blue[k] }
function differs(c1, r1, c2, r2,   d) { d = sum(c1, r1) - sum(c2, r2); return d > 30 || d < -30 }
function menu_bar(r) { return count(r, 0, 79, "blue") >= 60 }
function colour_row(r) { return count(r, 0, 4, "dark") >= 4 && count(r, 5, 9, "blue") >= 4 && count(r, 10, 14, "colour") >= 4 }
# The terminal row (1 to 22) that shows the dragged line, 0 for none.
function line_row(   r) { for (r = 1; r <= 22; r++) if (count(r, 21, 29, "dark") == 0) return r; return 0 }
function question() { return count(11 - pan, 20, 60, "colour") >= 30 }
function editor_shown() { return menu_bar(0) || colour_row(rows - 1) }
{ red[$1, $2] = $3; green[$1, $2] = $4; blue[$1, $2] = $5 }'
grid_test() { awk -v rows="$ROWS" -v pan="$PAN" "$GRID_AWK END { exit !($1) }" "$CASE/grid"; }
grid_eval() { awk -v rows="$ROWS" -v pan="$PAN" "$GRID_AWK END { print $1 }" "$CASE/grid"; }

# Waits up to $1 seconds until the awk condition $2 holds on the screen.
wait_screen() {
  local until=$(($(now_ms) + $1 * 1000))
  while :; do
    snap && grid_test "$2" && return 0
    if [ "$(now_ms)" -ge $until ]; then
      # What the screen showed instead, for the one who reads the table.
      FAILS=$((FAILS + 1))
      convert "xwd:$CASE/shot.xwd" "$CASE/timeout-$FAILS.png" 2> /dev/null
      echo "$2" > "$CASE/timeout-$FAILS.txt"
      return 1
    fi
    pause 0.05
  done
}

# The view's offset: the rows of the editor's 25 that the terminal's first
# row shows (0 unless a short terminal shows the bottom of the screen).
FAILS=0
PAN=0
find_pan() {
  PAN=0
  [ "$ROWS" -lt 25 ] || return 0
  snap
  grid_test 'menu_bar(0)' || PAN=$((25 - ROWS))
}
# The terminal row of screen row $1.
trow() { echo $(($1 - PAN)); }

# --- input --------------------------------------------------------------------

# xdotool pauses 100 ms after each click unless told not to (--delay 0): the
# steps wait for what a click does instead.

WID=""
# Moves the pointer to cell (col, screen row).
point() { xdotool mousemove --window "$WID" "$(cell_x "$1")" "$(cell_y "$(trow "$2")")"; }
key() { xdotool key --clearmodifiers "$@"; }
# Takes the pointer off the picture: a click on the menu bar's status part
# (columns 52 to 78 open no menu), since not every terminal reports a
# pointer that moves without a button held.
park() {
  xdotool mousemove --window "$WID" "$(cell_x 60)" "$(cell_y 0)" click --delay 0 1
  find_pan
}

# Moves the pointer to cell (col, screen row) as a user would: in a short
# terminal the view pans when the pointer comes to its first or last row,
# so the menu bar and the colour row are reached through those rows.
reach() {
  local c=$1 r=$2
  if [ "$ROWS" -lt 25 ]; then
    if [ "$r" -le 12 ] && [ "$PAN" != 0 ]; then
      xdotool mousemove --window "$WID" "$(cell_x "$c")" "$(cell_y 0)"
      wait_screen 10 "menu_bar(0)" && PAN=0
    elif [ "$r" -ge 23 ] && [ "$PAN" = 0 ]; then
      xdotool mousemove --window "$WID" "$(cell_x "$c")" "$(cell_y $((ROWS - 1)))"
      wait_screen 10 "colour_row(rows - 1)" && PAN=$((25 - ROWS))
    fi
  fi
  point "$c" "$r"
}

# The probe's input: a click, a wheel turn each way, Alt+I, Up, then q.
probe_input() {
  xdotool mousemove --window "$WID" "$(cell_x 40)" "$(cell_y 10)" click --delay 0 1
  xdotool click --delay 0 5 click --delay 0 4
  key alt+i Up q
}

# --- one run ------------------------------------------------------------------

# Starts terminal $1 of $2 rows, running the inside part for $CASE.
launch() {
  local t=$1 rows=$2 name=$3
  local cmd=(bash "$SCRIPT" --inside "$CASE" "$ZEB" "$name")
  exec {PAUSE_FD}<&-
  export LANG=C.UTF-8
  case $t in
    xterm) exec xterm -geometry "80x$rows+0+0" -e "${cmd[@]}" ;;
    urxvt) exec urxvt -geometry "80x$rows+0+0" -e "${cmd[@]}" ;;
    st) exec stterm -g "80x$rows+0+0" -e "${cmd[@]}" ;;
    mlterm) exec mlterm --geometry "80x$rows+0+0" -e "${cmd[@]}" ;;
    xfce4-terminal)
      exec xfce4-terminal --disable-server --geometry "80x$rows+0+0" --hide-menubar --hide-toolbar \
        --hide-scrollbar -x "${cmd[@]}" ;;
    lxterminal)
      mkdir -p "$XDG_CONFIG_HOME/lxterminal"
      printf '[general]\nhidemenubar=true\nhidescrollbar=true\n' > "$XDG_CONFIG_HOME/lxterminal/lxterminal.conf"
      exec lxterminal --no-remote --geometry="80x$rows" -e "${cmd[*]}" ;;
    kitty)
      exec kitty --config NONE -o remember_window_size=no -o initial_window_width=80c \
        -o "initial_window_height=${rows}c" -o window_padding_width=0 "${cmd[@]}" ;;
    alacritty)
      exec alacritty -o window.dimensions.columns=80 -o "window.dimensions.lines=$rows" -e "${cmd[@]}" ;;
    tmux)
      # The status line takes a row: the pane has the rows asked for.
      exec xterm -T "$name" -geometry "80x$((rows + 1))+0+0" -e \
        tmux -S "$CASE/tmux.sock" -f /dev/null new-session "${cmd[@]}" ;;
    screen) exec xterm -T "$name" -geometry "80x$rows+0+0" -e screen -S "$name-$$" -c /dev/null "${cmd[@]}" ;;
  esac
}

# Records a check's result for this run.
result() { printf '%s\t%s\n' "$1" "$2" >> "$CASE/results"; }
# What the screen shows as text, where a multiplexer can tell.
screen_text() {
  case $TERMINAL in
    tmux) tmux -S "$CASE/tmux.sock" capture-pane -p 2> /dev/null ;;
    screen) screen -S "$NAME-$$" -X hardcopy "$CASE/hardcopy" > /dev/null 2>&1 &&
      wait_file 5 "$CASE/hardcopy" && cat "$CASE/hardcopy" ;;
  esac
}

title() { xdotool getwindowname "$WID" 2> /dev/null; }

# Whether the terminal keeps a title stack: the title pushed before a
# retitle comes back when popped (the inside part did both before the
# calibration). Writes yes or no to $CASE/stack.
watch_title_stack() {
  local until=$(($(now_ms) + 1500)) stack=no
  while [ "$(now_ms)" -lt $until ]; do
    case $(title) in *"$NAME-stack") stack=yes; break ;; esac
    pause 0.05
  done
  echo $stack > "$CASE/stack"
}

# Cells of the binary dump that are not blank: "col,row=hex" words.
dump_cells() {
  od -An -v -tx1 -w2 "$1" | awk '{ if ($1 != "20" && $1 != "00") printf "%d,%d=%s%s ", (NR - 1) % 80, int((NR - 1) / 80), $1, $2 }'
}

run_case() {
  local t=$1 rows=$2
  TERMINAL=$t
  FAILS=0
  NAME="matrix-$t-$rows"
  CASE="$WORK/$t-$rows"
  mkdir -p "$CASE/config"
  : > "$CASE/results"
  export XDG_CONFIG_HOME="$CASE/config"
  ROWS0=$rows ROWS=$rows PAN=0 VIEW_TOP=3 SAVED=no
  launch "$t" "$rows" "$NAME" > "$CASE/terminal.log" 2>&1 &
  TERM_PID=$!
  if ! wait_file 30 "$CASE/stack.ready"; then
    result start "no: $t did not start ($(tail -n 1 "$CASE/terminal.log"))"
    finish_case
    return
  fi
  local until=$(($(now_ms) + 10000)) stack
  WID=""
  while [ -z "$WID" ] && [ "$(now_ms)" -lt $until ]; do
    WID=$(xdotool search --name "$NAME" 2> /dev/null | head -n 1)
    [ -n "$WID" ] || pause 0.1
  done
  # Some terminals show a new title a moment after they took it in: the
  # title is watched while the rest goes on (the editor's own title comes
  # later, after the calibration and the probe).
  watch_title_stack &
  local watcher=$!
  wait_file 20 "$CASE/size"
  xdotool windowfocus --sync "$WID" 2> /dev/null
  read -r ROWS0 _ < "$CASE/size"
  ROWS=$ROWS0
  if ! wait_file 20 "$CASE/probe-before.wheel-ready" || ! calibrate; then
    result start "no: the calibration picture did not show"
    finish_case
    return
  fi
  xdotool mousemove --window "$WID" "$(cell_x 40)" "$(cell_y 10)" click --delay 0 5
  key q
  wait_file 20 "$CASE/probe-before.ready"
  # The title before the editor (which starts once the probe has had its
  # input): the stack test's.
  local title0
  title0=$(title)
  probe_input
  wait_file 20 "$CASE/probe-before.done"

  # Start, with nothing typed: the menu bar or the colour row shows. The
  # terminal may grow when the editor asks: its rows are read off its tty.
  local until=$(($(now_ms) + 30000)) shown=no
  while [ "$(now_ms)" -lt $until ]; do
    ROWS=$(stty -F "$(cat "$CASE/tty")" size 2> /dev/null | cut -d' ' -f1)
    [ -n "$ROWS" ] || ROWS=$ROWS0
    if snap && grid_test "editor_shown()"; then shown=yes; break; fi
    pause 0.05
  done
  if [ $shown = no ]; then
    local text
    text=$(screen_text | tr -s ' ' | grep -m 1 -i 'needs a terminal\|terminal of')
    result start "no: ${text:-no menu bar and no colour row}"
    quit_editor
    finish_case
    return
  fi
  if [ "$ROWS" -gt "$ROWS0" ]; then result start "yes (grew to 80 x $ROWS)"; else result start yes; fi
  find_pan

  # A click draws at (10, 5), Canvas row 4; the pointer then goes aside.
  point 10 5
  xdotool click --delay 0 1
  park
  if wait_screen 10 "cls(10, $(trow 5)) != \"dark\""; then result click yes; else result click "no: nothing drawn"; fi

  # A drag draws along row 8 from column 20 to 30 (Canvas row 7).
  point 20 8
  xdotool mousedown 1
  if wait_screen 10 "cls(20, $(trow 8)) != \"dark\""; then
    local c
    for c in 22 24 26 28 30; do point $c 8; done
    wait_screen 10 "cls(30, $(trow 8)) != \"dark\""
    xdotool mouseup 1
    park
    if wait_screen 10 "count($(trow 8), 20, 30, \"dark\") == 0"; then result drag yes
    else result drag "no: $(grid_eval "count($(trow 8), 20, 30, \"dark\")") of 11 cells stayed blank"; fi
  else
    xdotool mouseup 1
    result drag "no: the press drew nothing"
  fi

  # One wheel step down moves the view 3 rows a report: the line goes up.
  point 40 12
  xdotool click --delay 0 5
  park
  local moved=-1 last=-2 until=$(($(now_ms) + 10000))
  if wait_screen 10 "line_row() != $(trow 8)"; then
    # Some terminals send a notch as more than one report: wait until the
    # view stands still.
    while [ "$(now_ms)" -lt $until ]; do
      moved=$(grid_eval "line_row()")
      [ "$moved" = "$last" ] && break
      last=$moved
      pause 0.1
      snap
    done
    [ "$moved" = 0 ] && moved=-1 || moved=$(($(trow 8) - moved))
  fi
  local reports
  reports=$(grep -o '1b 5b 3c 36 35 3b' "$CASE/probe-before.wheel" 2> /dev/null | wc -l)
  if [ "$moved" = 3 ]; then result wheel yes
  elif [ "$moved" -gt 0 ] && [ "$moved" = $((3 * reports)) ]; then
    result wheel "limit: $t sends $reports wheel reports a notch (the view moved $moved rows)"
  elif [ "$moved" -gt 0 ]; then result wheel "no: the view moved $moved rows"
  else result wheel "no: the view did not move"; fi
  [ "$moved" -gt 0 ] || moved=3
  VIEW_TOP=$moved

  # Ctrl+Z takes a click back, Ctrl+Y puts it back: (50, 12), Canvas row
  # 11 + VIEW_TOP.
  point 50 12
  xdotool click --delay 0 1
  park
  if wait_screen 10 "cls(50, $(trow 12)) != \"dark\""; then
    key ctrl+z
    if wait_screen 10 "cls(50, $(trow 12)) == \"dark\""; then
      key ctrl+y
      if wait_screen 10 "cls(50, $(trow 12)) != \"dark\""; then result ctrl_y yes
      else result ctrl_y "no: Ctrl+Y did not redo"; fi
    else result ctrl_y "no: Ctrl+Z did not undo"; fi
  else result ctrl_y "no: the click drew nothing"; fi

  # Every row at hand: light red (colour 12) from the colour row, the full
  # block from the palette row, then the first and the last edit row
  # (Canvas rows VIEW_TOP and VIEW_TOP + 21).
  reach 62 24
  xdotool click --delay 0 1
  if wait_screen 10 "coloured(30, $(trow 23))"; then
    reach 30 23
    xdotool click --delay 0 1
    reach 5 22
    xdotool click --delay 0 1
    reach 5 1
    xdotool click --delay 0 1
    park
    if wait_screen 10 "coloured(5, $(trow 1)) && coloured(5, $(trow 22))"; then result edges yes
    else result edges "no: the first or the last edit row drew nothing"; fi
  else
    park
    result edges "no: the colour row took no click"
  fi

  # Alt+I switches iCE colours on: its message on row 12, then any key.
  key alt+i
  if wait_screen 10 "count($(trow 12), 5, 70, \"colour\") >= 40"; then
    key Right
    if wait_screen 10 "count($(trow 12), 5, 45, \"colour\") == 0 && differs(79, $(trow 0), 57, $(trow 0))"; then result alt_i yes
    else result alt_i "no: the message stayed or no iCE sign"; fi
  else result alt_i "no: no message"; fi

  # The File menu: open it, choose Save to Binary (row 6), name the file.
  SAVED=no
  reach 7 0
  xdotool mousedown 1
  if wait_screen 10 "coloured(15, $(trow 3)) && coloured(15, $(trow 9))"; then
    point 10 4
    point 10 6
    wait_screen 10 "cls(10, $(trow 6)) == \"blue\""
    xdotool mouseup 1
    if wait_screen 10 "count($(trow 11), 20, 70, \"colour\") >= 40"; then
      xdotool type dump.bin
      key Return
      if wait_file 10 "$CASE/dump.bin" && wait_screen 10 "count($(trow 11), 20, 70, \"colour\") == 0"; then
        SAVED=yes
        result menus yes
      else result menus "no: Save to Binary wrote nothing"; fi
    else result menus "no: Save to Binary asked for no name"; fi
  else
    xdotool mouseup 1
    result menus "no: the File menu did not open"
  fi
  park

  # Esc asks to quit; the answer ends the editor.
  find_pan
  key Escape
  if wait_screen 10 "question()"; then
    if answer_quit; then result esc yes
    else result esc "no: the answer did not end the editor"; fi
  else
    result esc "no: Esc asked nothing"
  fi
  quit_editor

  # The files: what the clicks, the drag and the wheel drew.
  if [ $SAVED = yes ]; then
    local cells want got="" stray
    cells=$(dump_cells "$CASE/dump.bin")
    echo "$cells" > "$CASE/dump.cells"
    local redo=$((11 + VIEW_TOP))
    local top=$VIEW_TOP bottom=$((VIEW_TOP + 21))
    for want in 10,4 20,7 25,7 30,7 50,$redo 5,$top=db0c 5,$bottom=db0c; do
      case " $cells" in *" $want="* | *" $want "*) ;; *) got="$got $want" ;; esac
    done
    # Anything else was typed or drawn by mistake (a key that typed its
    # character, a click that landed on another row).
    stray=$(echo "$cells" | tr ' ' '\n' | awk -F'[,=]' 'NF == 3 && !($2 == 4 && $1 == 10) && !($2 == 7 && $1 >= 18 && $1 <= 32) && !($2 == '"$redo"' && $1 == 50) && !($1 == 5 && ($2 == '"$top"' || $2 == '"$bottom"')) { printf " %s", $0 }')
    if [ -n "$got" ]; then result file "no: nothing at$got${stray:+, but$stray}"
    elif [ -n "$stray" ]; then result file "no: also$stray"
    else result file yes; fi
  fi

  # Leaving: the probe again, the title, the screen.
  if wait_file 20 "$CASE/probe-after.ready"; then
    probe_input
    wait_file 20 "$CASE/probe-after.done"
    compare_probes
  else
    result modes "no: the editor did not end"
  fi
  local title1
  title1=$(title)
  wait "$watcher"
  stack=$(cat "$CASE/stack" 2> /dev/null)
  [ -n "$stack" ] || stack=no
  if [ "$title1" = "$title0" ]; then result title yes
  elif [ $stack = no ]; then result title "limit: $t keeps no title stack (CSI 22/23 t); left \"$title1\""
  else result title "no: left \"$title1\""; fi
  snap
  if grid_test 'count(0, 0, 79, "blue") < 10 && !colour_row(rows - 1)'; then result screen yes
  else result screen "no: the editor's picture stays"; fi
  finish_case
}

# The editor ended or is made to end (File > Exit would need a working menu:
# a signal is the last resort).
quit_editor() {
  [ -e "$CASE/zeb.status" ] && return
  # The menu bar's first title runs Exit.
  find_pan
  xdotool mousemove --window "$WID" "$(cell_x 2)" "$(cell_y 0)" click --delay 0 1
  wait_screen 10 "question()" && answer_quit && return
  local pid
  pid=$(cat "$CASE/zeb.pid" 2> /dev/null)
  [ -n "$pid" ] && kill "$pid" 2> /dev/null
  wait_file 10 "$CASE/zeb.status"
  echo "the editor ended on SIGTERM" >> "$CASE/notes"
}

# Answers the question on row 11 that quitting asks: Y to quit, or N where
# it asks whether to save changes that no file holds (a picture that was
# not saved); the other where that did not end the editor.
answer_quit() {
  local first=y second=n
  [ "$SAVED" = yes ] || { first=n second=y; }
  key $first
  wait_file 8 "$CASE/zeb.status" && return 0
  snap
  grid_test "question()" && key $second
  wait_file 8 "$CASE/zeb.status"
}

# Mode answers and input bytes, before and after the editor ran.
compare_probes() {
  local a0 a1 i0 i1
  a0=$(answers "$CASE/probe-before.answers") a1=$(answers "$CASE/probe-after.answers")
  i0=$(shown_bytes "$CASE/probe-before.input") i1=$(shown_bytes "$CASE/probe-after.input")
  if [ "$(cat "$CASE/probe-before.done")" != q ] || [ "$(cat "$CASE/probe-after.done")" != q ]; then
    result modes "no: typed keys did not reach the terminal"
  elif [ "$a0" = "$a1" ] && [ "$i0" = "$i1" ]; then
    result modes yes
  elif [ "$a0" != "$a1" ]; then
    # The modes whose answer changed, as mode=before/after (1 set, 2 reset).
    result modes "no: changed $(printf '%s\n%s\n' "$a0" "$a1" | tr ' ' '\n' |
      awk -F= 'NF == 2 { if ($1 in v) { if (v[$1] != $2) printf "%s=%s/%s ", $1, v[$1], $2 } else v[$1] = $2 }')"
  else
    result modes "no: a click, the wheel, Alt+I and Up sent [$i0] before, [$i1] after"
  fi
}

# The DECRQM answers of a probe as words ?MODE=VALUE, the kitty keyboard
# flags as kitty=FLAGS.
answers() {
  awk '{ for (i = 1; i <= NF; i++) printf "%c", 16 * index("0123456789abcdef", substr($i, 1, 1)) - 16 + index("0123456789abcdef", substr($i, 2, 1)) - 1 }' "$1" |
    tr '\033' '\n' | sed -n 's/^\[?\([0-9]*\);\([0-9]*\)\$y$/?\1=\2/p; s/^\[?\([0-9]*\)u$/kitty=\1/p' | tr '\n' ' '
}

# Bytes as text: printable ones as they are, others as \xHH.
shown_bytes() {
  awk '{ for (i = 1; i <= NF; i++) { c = 16 * index("0123456789abcdef", substr($i, 1, 1)) - 16 + index("0123456789abcdef", substr($i, 2, 1)) - 1
    if (c == 27) printf "\\e"; else if (c >= 33 && c < 127) printf "%c", c; else printf "\\x%s", $i } }' "$1"
}

# Closes the terminal; waits until its window has gone.
finish_case() {
  : > "$CASE/close"
  local until=$(($(now_ms) + 10000))
  while kill -0 "$TERM_PID" 2> /dev/null && [ "$(now_ms)" -lt $until ]; do pause 0.1; done
  kill "$TERM_PID" 2> /dev/null
  wait "$TERM_PID" 2> /dev/null
  TERM_PID=""
  until=$(($(now_ms) + 10000))
  while [ -n "$WID" ] && xdotool getwindowname "$WID" > /dev/null 2>&1 && [ "$(now_ms)" -lt $until ]; do
    pause 0.1
  done
  WID=""
}

# --- the table ------------------------------------------------------------------

# A check's cell for a terminal: yes when every size said yes.
cell() {
  local t=$1 check=$2 out="" rows v
  for rows in $ROWS_LIST; do
    v=$(awk -F'\t' -v c="$check" '$1 == c { print $2 }' "$WORK/$t-$rows/results" 2> /dev/null | head -n 1)
    [ -n "$v" ] || v="-"
    [ "$v" = yes ] && continue
    out="${out:+$out; }80x$rows: $v"
  done
  echo "${out:-yes}"
}

start_xvfb
missing=0
ran=""
for t in $TERMINALS; do
  if ! command -v "$(program_of "$t")" > /dev/null 2>&1; then
    echo "terminal-matrix: $t is not installed (Debian package $(package_of "$t"))" >&2
    missing=1
    continue
  fi
  [ "$t" = tmux ] || [ "$t" = screen ] && ! command -v xterm > /dev/null && { missing=1; continue; }
  for rows in $ROWS_LIST; do
    echo "terminal-matrix: $t at 80 x $rows" >&2
    run_case "$t" "$rows"
  done
  ran="$ran $t"
done

COLUMNS_SHOWN=$CHECKS
printf '| terminal |'
for c in $COLUMNS_SHOWN; do printf ' %s |' "$c"; done
printf '\n|---|'
for c in $COLUMNS_SHOWN; do printf '%s' '---|'; done
printf '\n'
failed=0
for t in $ran; do
  printf '| %s |' "$t"
  for c in $COLUMNS_SHOWN; do
    printf ' %s |' "$(cell "$t" "$c")"
  done
  printf '\n'
  # Each size's answer: yes, or a limit of the terminal that the run measured.
  for c in $(echo "$REQUIRED" | tr ',' ' '); do
    for rows in $ROWS_LIST; do
      v=$(awk -F'\t' -v c="$c" '$1 == c { print $2 }' "$WORK/$t-$rows/results" 2> /dev/null | head -n 1)
      case $v in
        yes*|limit:*) ;;
        *) failed=1; echo "terminal-matrix: $t at 80 x $rows: $c: ${v:-not reached}" >&2 ;;
      esac
    done
  done
done

if [ $CI = 1 ]; then
  [ $failed = 0 ] || exit 1
  [ $missing = 0 ] || exit 77
fi
exit 0
