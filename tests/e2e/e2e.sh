#!/usr/bin/env bash
# End to end, as a user sees it: the real quillmart binary under Xvfb with openbox, driven by
# xdotool with an empty home folder. Checks the window, the new database, a whole sale keyed
# at the counter and printed to the cups-pdf queue (when test.sh's private CUPS runs), the
# sale found and reprinted on the Invoices page, a timed keyboard-only sale of five
# products, the maximise on a title-bar double click and a clean exit from the close button.
#   tests/e2e/e2e.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
binary="$build/quillmart"
artefacts="$build/e2e"
mkdir -p "$artefacts"
source "$here/../support/xvfb.sh"
fail() { echo "e2e: FAILED: $*" >&2; exit 1; }
step() { echo "e2e: $*"; }

home=$(mktemp -d /tmp/quillmart-e2e.XXXXXX)
xvfb=
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${atspi:-}" ] && kill "$atspi" 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
start_xvfb 1920x1080x24 "$artefacts/xvfb.log" || fail "no screen (see xvfb.log)"
xvfb=$xvfb_pid display=$xvfb_display
# Under CI the test command's private print queue must be there: its checks never go quietly.
if [ -n "${CI:-}" ] && [ -z "${QUILLMART_CUPS_OUTDIR:-}" ]; then
  fail "no private print queue (QUILLMART_CUPS_OUTDIR) under CI"
fi
export DISPLAY=$display
HOME=$home openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
# A session bus and the accessibility bus, so the run can read the screen as a screen reader
# does and wait on what it shows instead of waiting a fixed time.
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
atspi=$!
shows() { /usr/bin/python3 "$here/screen.py" shows "$1" "${2:-20}" || fail "never showed: $1"; }
gone() { /usr/bin/python3 "$here/screen.py" gone "$1" "${2:-20}" || fail "never went: $1"; }

# The real desktop platform, whatever the test suite set.
HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$binary" \
  >"$artefacts/quillmart.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmart$' | head -1 || true)
[ -n "$window" ] || fail "no window"
shows "Recent Transactions"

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
assert tables == ["cash_movements", "credit_note_items", "credit_notes", "customers", "days", "invoice_items", "invoices", "payments", "products", "receipts", "shop_profile"], tables
assert db.execute("PRAGMA user_version").fetchone()[0] == 13
PY
import -window root "$artefacts/start.png"
step "database and screenshot ok"

# A product on the Stock page, by keyboard: name, (HSN code, barcode and its "Shop Code"
# button passed over), selling price, GST, stock.
add_product() {
  xdotool key --delay 80 ctrl+4 ctrl+n
  shows "Add New Product"
  xdotool type --delay 20 "$1"
  xdotool key Tab Tab Tab Tab
  xdotool type "$2"
  xdotool key Tab
  xdotool type "$3"
  xdotool key Tab Tab
  xdotool type "$4"
  xdotool key Return
  gone "Add New Product"
  db_has "SELECT 1 FROM products WHERE name = ?" "$1" || fail "the product $1 in the database"
}

# Waits until the query, with the given parameter, finds a row in the program's database.
db_has() {
  python3 - "$db" "$1" "$2" <<'PY'
import sqlite3, sys, time
deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    try:
        if sqlite3.connect(sys.argv[1]).execute(sys.argv[2], (sys.argv[3],)).fetchone():
            sys.exit(0)
    except sqlite3.Error:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
}

# The newest PDF the cups-pdf queue wrote after the given file, once it is whole; waits up
# to 20 s.
printed_after() {
  local pdf
  for _ in $(seq 200); do
    pdf=$(ls -t "$QUILLMART_CUPS_OUTDIR"/*.pdf 2>/dev/null | head -1 || true)
    if [ -n "$pdf" ] && [ "$pdf" -nt "$1" ] && pdfinfo "$pdf" >/dev/null 2>&1; then
      echo "$pdf"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Answers the system print dialog once it shows and has the keyboard: Return prints (to the
# private queue), Escape cancels.
print_dialog() {
  local dialog
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Print' | head -1 || true)
  [ -n "$dialog" ] || fail "no print dialog"
  xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
  shows "Properties"
  [ -n "${2:-}" ] && import -window root "$artefacts/$2"
  xdotool key "$1"
  gone "Properties"
}
accept_print_dialog() { print_dialog Return "${1:-}"; }

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
add_product "E2E Soap" 25 18 10

# The sale on the Billing page: found by name, added twice, the customer, UPI, print.
touch "$artefacts/before-sale"
xdotool key --delay 80 ctrl+2 F2
xdotool type --delay 20 "E2E"
xdotool key Return Return
xdotool key F3
xdotool type --delay 20 "Asha"
xdotool key F7 F12
accept_print_dialog print-dialog.png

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
number=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT invoice_number FROM invoices').fetchone()[0])" "$db")
step "sale $number recorded"

if [ -n "${QUILLMART_CUPS_OUTDIR:-}" ]; then
  pdf=$(printed_after "$artefacts/before-sale") || fail "no printed PDF in $QUILLMART_CUPS_OUTDIR"
  # The rupee sign is drawn, but the PDF printer's copy reads it back as another character.
  text=$(pdftotext "$pdf" -)
  grep -qE "GRAND TOTAL: .?59\.00" <<<"$text" && grep -q "#$number" <<<"$text" && grep -q "E2E Soap" <<<"$text" \
    || fail "the printed invoice"
  step "printed to the cups-pdf queue"
fi

# The sale found on the Invoices page (after its refresh: checkout leaves the reports as
# they were) and reprinted from there, A4, by keyboard.
touch "$artefacts/before-reprint"
xdotool key --delay 100 ctrl+3 F5
shows "$number"
xdotool key ctrl+f
xdotool type --delay 20 "Asha"
import -window root "$artefacts/invoices.png"
xdotool key Return Return
shows "Tax Invoice"
import -window root "$artefacts/invoice-details.png"
xdotool key ctrl+p
shows "Select Print Format"
xdotool key Down Down Return
gone "Select Print Format"
if [ -n "${QUILLMART_CUPS_OUTDIR:-}" ]; then
  accept_print_dialog
  pdf=$(printed_after "$artefacts/before-reprint") || fail "no reprint from the Invoices page"
  text=$(pdftotext "$pdf" -)
  grep -q "Invoice: #$number" <<<"$text" && grep -q "Asha" <<<"$text" && grep -qE ".?59\.00" <<<"$text" \
    || fail "the reprinted invoice: $text"
  pdfinfo "$pdf" | grep -q "^Page size:.*(A4)" || fail "the reprint is not A4"
  step "found on the Invoices page and reprinted in A4"
else
  print_dialog Escape
fi
xdotool key Escape
gone "Tax Invoice"

# The counter's speed: four more products, then a sale keyed as a cashier keys it, keyboard
# only, from the first key to the printed PDF.
add_product "Atta Chakki 5kg" 240 5 20
add_product "Basmati Rice 1kg" 120 5 20
add_product "Chana Dal 500g" 65 5 20
add_product "Dettol Handwash" 99 18 20
touch "$artefacts/before-counter"
start=$(date +%s.%N)
xdotool key ctrl+2 F2
for name in "Atta" "Basmati" "Chana" "Dettol" "E2E"; do
  xdotool type --delay 15 "$name"
  xdotool key Return
done
xdotool key ctrl+equal F3
xdotool type --delay 15 "Ravi"
xdotool key F7 F12
if [ -n "${QUILLMART_CUPS_OUTDIR:-}" ]; then
  accept_print_dialog
  pdf=$(printed_after "$artefacts/before-counter") || fail "no PDF from the counter run"
  end=$(date +%s.%N)
  pdftotext "$pdf" - | grep -q "Dettol Handwash" || fail "the counter run's invoice"
  step "counter run, five products by keyboard: first key to PDF $(python3 -c "print(f'{$end - $start:.1f}')") s"
else
  print_dialog Escape
fi
python3 - "$db" <<'PY' || fail "the counter sale in the database"
import sqlite3, sys, time
for _ in range(50):
    db = sqlite3.connect(sys.argv[1])
    row = db.execute("SELECT id, customer_name, payment_mode FROM invoices ORDER BY id DESC LIMIT 1").fetchone()
    if row[1] == "Ravi":
        break
    time.sleep(0.2)
assert row[1:] == ("Ravi", "UPI"), row
# Each line keeps its product's name as sold, the same as the catalogue's at the time.
lines = db.execute("SELECT i.product_name, i.quantity FROM invoice_items i JOIN products p ON p.id = i.product_id "
                   "AND p.name = i.product_name WHERE invoice_id = ? ORDER BY i.product_name", (row[0],)).fetchall()
names = [n for n, _ in lines]
assert names == ["Atta Chakki 5kg", "Basmati Rice 1kg", "Chana Dal 500g", "Dettol Handwash", "E2E Soap"], lines
assert sorted(q for _, q in lines) == [1, 1, 1, 1, 2], lines
PY
step "counter sale recorded with five lines"

# Maximise by a double click on the title bar, then close.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 600)) $((Y + 20)) click --repeat 2 --delay 80 1
for _ in $(seq 100); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -ge 1900 ] && break
  sleep 0.1
done
step "after double click: ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -ge 1900 ] || fail "not maximised"
xdotool mousemove $((X + WIDTH - 20)) $((Y + 20)) click 1
status=0
wait "$app" || status=$?
app=""
[ "$status" = 0 ] || fail "exit status $status"
step "closed with status 0"
echo "e2e: 1 passed, 0 failed"
