#!/usr/bin/env bash
# End to end, as a user sees it: the real quillmart binary under Xvfb with openbox, driven by
# xdotool with an empty home folder. Checks the window, the new database, a whole sale keyed
# at the counter and printed to the cups-pdf queue (when test.sh's private CUPS runs), the
# maximise on a title-bar double click and a clean exit from the close button.
#   tests/e2e/e2e.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
binary="$build/quillmart"
artefacts="$build/e2e"
mkdir -p "$artefacts"
# A free display number: no lock file and no socket.
for n in $(seq 77 120); do
  [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && break
done
display=":$n"
fail() { echo "e2e: FAILED: $*" >&2; exit 1; }
step() { echo "e2e: $*"; }

home=$(mktemp -d /tmp/quillmart-e2e.XXXXXX)
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
HOME=$home openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# The real desktop platform, whatever the test suite set.
HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb "$binary" >"$artefacts/quillmart.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmart$' | head -1 || true)
[ -n "$window" ] || fail "no window"
sleep 1.5

eval "$(xdotool getwindowgeometry --shell "$window")"
step "window ${WIDTH}x${HEIGHT} at ${X},${Y}"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ] || fail "window is ${WIDTH}x${HEIGHT}"
[ "$X" = 320 ] && [ "$Y" = 180 ] || fail "window is not centred: ${X},${Y}"

db="$home/.local/share/Quillmart/Quillmart/quillmart.db"
for _ in $(seq 50); do [ -f "$db" ] && break; sleep 0.1; done
python3 - "$db" <<'PY' || fail "the new database"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))
assert tables == ["customers", "invoice_items", "invoices", "products", "shop_profile"], tables
assert db.execute("PRAGMA user_version").fetchone()[0] == 3
PY
import -window root "$artefacts/start.png"
step "database and screenshot ok"

# A product on the Stock page, by keyboard.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
start=$(date +%s.%N)
xdotool key --delay 80 ctrl+4 ctrl+n
sleep 0.5
xdotool type --delay 20 "E2E Soap"
xdotool key Tab Tab
xdotool type "25"
xdotool key Tab
xdotool type "18"
xdotool key Tab Tab
xdotool type "10"
xdotool key Return
sleep 1

# Five products on the Billing page, one quantity raised, the customer, UPI, print.
xdotool key --delay 80 ctrl+2 F2
xdotool type --delay 20 "E2E"
xdotool key Return Return
xdotool key F3
xdotool type --delay 20 "Asha"
xdotool key F7
sleep 0.3
xdotool key F12
sleep 2
import -window root "$artefacts/print-dialog.png"
xdotool key Return
sleep 2

python3 - "$db" <<'PY' || fail "the sale in the database"
import sqlite3, sys, time
for _ in range(50):
    db = sqlite3.connect(sys.argv[1])
    rows = db.execute("SELECT customer_name, payment_mode, total FROM invoices").fetchall()
    if rows:
        break
    time.sleep(0.2)
assert rows == [("Asha", "UPI", 59.0)], rows
assert db.execute("SELECT stock_quantity FROM products WHERE name = 'E2E Soap'").fetchone()[0] == 8
PY
step "sale recorded"

if [ -n "${QUILLMART_CUPS_OUTDIR:-}" ]; then
  pdf=""
  for _ in $(seq 100); do
    pdf=$(ls -t "$QUILLMART_CUPS_OUTDIR"/*.pdf 2>/dev/null | head -1 || true)
    [ -n "$pdf" ] && [ "$pdf" -nt "$artefacts/start.png" ] && break
    pdf=""
    sleep 0.2
  done
  [ -n "$pdf" ] || fail "no printed PDF in $QUILLMART_CUPS_OUTDIR"
  end=$(date +%s.%N)
  pdftotext "$pdf" - | grep -q "GRAND TOTAL: Rs. 59.00" || fail "the printed invoice"
  step "printed to the cups-pdf queue; first key to PDF: $(python3 -c "print(f'{$end - $start:.1f}')") s"
fi

# The invoice on the Invoices page.
xdotool key ctrl+3
sleep 1
import -window root "$artefacts/invoices.png"

# Maximise by a double click on the title bar, then close.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 600)) $((Y + 20)) click --repeat 2 --delay 80 1
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
step "after double click: ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -ge 1900 ] || fail "not maximised"
xdotool mousemove $((X + WIDTH - 20)) $((Y + 20)) click 1
status=0
wait "$app" || status=$?
app=""
[ "$status" = 0 ] || fail "exit status $status"
step "closed with status 0"
echo "e2e: 1 passed, 0 failed"
