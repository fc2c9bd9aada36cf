#!/usr/bin/env bash
# Two counters, one shop server, as a shop runs them: two quillmart processes, each on its
# own display with its own home folder, set up with --server (no screen needed) and keyed by
# xdotool. Both sell at once; then no sale is lost or doubled, the numbers are unique, the
# stock is exact, and each counter's Dashboard shows the other's sales too.
#   tests/e2e/counters.sh <build folder> [sales per counter]
# Needs QUILLMART_TEST_PG_URI (test.sh's private server).
set -euo pipefail
build=$(cd "$1" && pwd)
sales=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
binary="$build/quillmart"
artefacts="$build/e2e-counters"
mkdir -p "$artefacts"
fail() { echo "counters: FAILED: $*" >&2; exit 1; }
source "$here/../support/xvfb.sh"
step() { echo "counters: $*"; }
# Whole rupees as the program writes money: the rupee sign, Indian grouping, two decimals.
rupees() {
  python3 -c 'import sys
r = sys.argv[1]; last, rest = r[-3:], r[:-3]; groups = []
while len(rest) > 2: groups.insert(0, rest[-2:]); rest = rest[:-2]
print("₹" + ",".join(([rest] if rest else []) + groups + [last]) + ".00")' "$1"
}
[ -n "${QUILLMART_TEST_PG_URI:-}" ] || { [ -z "${CI:-}" ] || fail "no private server under CI"; echo "counters: skipped: no server"; exit 0; }

psql_on() { psql -X -q -v ON_ERROR_STOP=1 -At "$1" -c "$2"; }
database="quillmart_counters_$$"
psql_on "$QUILLMART_TEST_PG_URI" "CREATE DATABASE $database"
shop="${QUILLMART_TEST_PG_URI%/*}/$database"

displays=() xvfbs=() wms=() apps=() homes=() buses=()
cleanup() {
  for pid in "${apps[@]}" "${wms[@]}" "${buses[@]}" "${xvfbs[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "${homes[@]}"
  psql_on "$QUILLMART_TEST_PG_URI" "DROP DATABASE IF EXISTS $database WITH (FORCE)" || true
}
trap cleanup EXIT

# A virtual screen for counter $1, in $display: up to three tries of 30 s each.
start_display() {
  local try
  for try in 1 2 3; do
    if start_xvfb 1366x768x24 "$artefacts/xvfb$1-$try.log"; then
      xvfbs+=("$xvfb_pid")
      display=$xvfb_display
      return 0
    fi
    echo "counters: no screen for counter $1 (try $try)" >&2
  done
  fail "no screen for counter $1 (see xvfb$1-*.log)"
}

# Starts counter $1: its display, window manager, session bus and the program on the server.
start_counter() {
  local i=$1 display home
  start_display "$i"
  home=$(mktemp -d /tmp/quillmart-counter.XXXXXX)
  homes+=("$home")
  DISPLAY=$display HOME=$home openbox >/dev/null 2>&1 &
  wms+=($!)
  for _ in $(seq 100); do DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  local bus
  bus=$(DISPLAY=$display dbus-launch --sh-syntax)
  buses+=("$(sed -n "s/^DBUS_SESSION_BUS_PID=\([0-9]*\);/\1/p" <<<"$bus")")
  local address
  address=$(sed -n "s/^DBUS_SESSION_BUS_ADDRESS='\(.*\)';/\1/p" <<<"$bus")
  DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$address /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >/dev/null 2>&1 &
  buses+=($!)
  DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$address HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$binary" --server "$shop" >"$artefacts/counter$i.log" 2>&1 &
  apps+=($!)
  displays+=("$display")
  eval "bus$i=\$address"
}

# On counter $1: waits until the screen shows $2 (read through the accessibility tree).
shows() {
  local bus="bus$1"
  DISPLAY=${displays[$1]} DBUS_SESSION_BUS_ADDRESS=${!bus} /usr/bin/python3 "$here/screen.py" shows "$2" "${3:-30}" \
    || fail "counter $1 never showed: $2"
}
window_of() {
  DISPLAY=${displays[$1]} timeout 30 xdotool search --sync --onlyvisible --name '^Quillmart$' | head -1
}

start_counter 0
start_counter 1
w0=$(window_of 0) && w1=$(window_of 1) || fail "no windows"
[ -n "$w0" ] && [ -n "$w1" ] || fail "no windows"
shows 0 "Recent Transactions"
shows 1 "Recent Transactions"
# Both made or found the tables; the catalogue's one product comes from the server.
for _ in $(seq 100); do
  [ "$(psql_on "$shop" "SELECT count(*) FROM quillmart_meta" 2>/dev/null || true)" = 1 ] && break
  sleep 0.1
done
psql_on "$shop" "INSERT INTO products (name, hsn_code, purchase_price, selling_price, discount_percentage, \
  gst_percentage, stock_quantity, created_at, barcode) VALUES ('Counter Soap', '3401', 80, 100, 0, 5, 1000, \
  '2026-01-01T00:00:00.000', 'QM-COUNTER-1')"
step "two counters on $database; one product"
[ ! -e "${homes[0]}/.local/share/Quillmart/Quillmart/quillmart.db" ] || fail "counter 0 made a local file"

# $1 sales on counter $2: the product by name, checkout, the print dialog declined (the
# sale is recorded whatever the printer does).
sell() {
  local i=$1 display=${displays[$1]} window
  window=$(window_of "$i")
  DISPLAY=$display xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  DISPLAY=$display xdotool key --delay 80 ctrl+2
  for n in $(seq "$sales"); do
    DISPLAY=$display xdotool key F2
    DISPLAY=$display xdotool type --delay 10 "Counter Soap"
    DISPLAY=$display xdotool key Return F12
    local dialog
    dialog=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name '^Print' | head -1 || true)
    if [ -z "$dialog" ]; then
      DISPLAY=$display import -window root "$artefacts/no-dialog$i.png"
      echo "counter $i: no print dialog for sale $n (screen: no-dialog$i.png)" >&2
      return 1
    fi
    # Escape once the dialog has the keyboard (by its id or its name), and every second in any
    # case: a window manager may name another window active while the dialog has the keys.
    # Until it closes, the dialog is brought forward again. A slow close is written down with
    # the window said to have the keyboard, so that a slow run says why.
    local shown closed="" had="" try=0
    shown=$(date +%s%N)
    while ((try < 80)); do
      try=$((try + 1))
      DISPLAY=$display xdotool search --onlyvisible --name '^Print' >/dev/null 2>&1 || { closed=1; break; }
      local active name
      active=$(DISPLAY=$display xdotool getactivewindow 2>/dev/null || true)
      name=$(DISPLAY=$display xdotool getwindowname "$active" 2>/dev/null || true)
      if [ "$active" = "$dialog" ] || [[ "$name" == Print* ]] || ((try % 4 == 0)); then
        DISPLAY=$display xdotool key Escape
      else
        had="${name:-none}"
        DISPLAY=$display xdotool windowactivate "$dialog" >/dev/null 2>&1 || true
      fi
      sleep 0.25
    done
    local took=$((($(date +%s%N) - shown) / 1000000))
    if [ -z "$closed" ]; then
      DISPLAY=$display import -window root "$artefacts/dialog-stays$i.png"
      echo "counter $i: the print dialog of sale $n never closed; the keyboard was on '$had'" >&2
      return 1
    fi
    [ "$took" -lt 3000 ] || echo "counter $i: sale $n: the print dialog took $took ms to close; the keyboard was on '$had'"
  done
}
start=$(date +%s.%N)
sell 0 >"$artefacts/sell0.log" 2>&1 &
seller0=$!
sell 1 >"$artefacts/sell1.log" 2>&1 &
seller1=$!
wait "$seller0" || fail "counter 0 could not sell: $(cat "$artefacts/sell0.log")"
wait "$seller1" || fail "counter 1 could not sell: $(cat "$artefacts/sell1.log")"
end=$(date +%s.%N)
step "$((2 * sales)) sales keyed at two counters in $(python3 -c "print(f'{$end - $start:.0f}')") s"
for i in 0 1; do
  slow=$(grep -c 'took' "$artefacts/sell$i.log" || true)
  [ "$slow" = 0 ] || step "counter $i: $slow slow print dialogs; the first: $(grep -m1 'took' "$artefacts/sell$i.log")"
done

total=$((2 * sales))
for _ in $(seq 200); do
  [ "$(psql_on "$shop" "SELECT count(*) FROM invoices")" = "$total" ] && break
  sleep 0.1
done
result=$(psql_on "$shop" "SELECT (SELECT count(*) FROM invoices), (SELECT count(DISTINCT invoice_number) FROM invoices), \
  (SELECT count(*) FROM invoice_items), (SELECT sum(quantity) FROM invoice_items), \
  (SELECT stock_quantity FROM products WHERE barcode = 'QM-COUNTER-1'), (SELECT round(sum(total)::numeric, 2) FROM invoices)")
step "server holds: $result"
[ "$result" = "$total|$total|$total|$total|$((1000 - total))|$((105 * total)).00" ] \
  || fail "expected $total invoices, numbers and lines, stock $((1000 - total)), $(rupees $((105 * total))); got $result"

# Each Dashboard counts both counters' sales, heard from the server (no refresh pressed).
for i in 0 1; do
  # The keyboard on the window first: keys sent to a window without it may be dropped.
  window=$(window_of "$i")
  for _ in $(seq 100); do
    DISPLAY=${displays[$i]} xdotool windowactivate "$window" >/dev/null 2>&1 || true
    [ "$(DISPLAY=${displays[$i]} xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
    sleep 0.05
  done
  # A key sent while the window is named active but before the program has taken the focus
  # from the closing print dialog is dropped, so the key is sent again until Home shows.
  home=""
  for _ in $(seq 6); do
    DISPLAY=${displays[$i]} xdotool key ctrl+1
    bus="bus$i"
    if DISPLAY=${displays[$i]} DBUS_SESSION_BUS_ADDRESS=${!bus} /usr/bin/python3 "$here/screen.py" shows \
      "Recent Transactions" 5 2>/dev/null; then
      home=1
      break
    fi
  done
  [ -n "$home" ] || fail "counter $i never showed Home after Ctrl+1"
  shows "$i" "$(rupees $((105 * total)))" 30
  DISPLAY=${displays[$i]} import -window root "$artefacts/dashboard$i.png"
done
step "both Dashboards show $(rupees $((105 * total))) from $total invoices"
echo "counters: 1 passed, 0 failed"
