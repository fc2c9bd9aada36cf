#!/usr/bin/env bash
# The Debian package as a shop meets it: built and checked (scripts/package.sh), an older
# version installed and started from an empty home, this version installed over it, started
# again, then removed and purged; the shop's database and backups are the same bytes
# throughout. Without root or sudo (or with QUILLMART_PACKAGE_UNPACK set) the package is
# unpacked into a folder and started there.
#   tests/package/package_test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "package: FAILED: $*" >&2; exit 1; }
step() { echo "package: $*"; }

work=$(mktemp -d /tmp/quillmart-package.XXXXXX)
home="$work/home"
mkdir -p "$home"
deb=$("$root/scripts/package.sh" --build-dir "$build" --out "$work/dist" | tail -1)
[ -f "$deb" ] || fail "no package"
version=$(dpkg-deb -f "$deb" Version)
step "built $(basename "$deb")"

# What a shop gets: the files where the desktop looks for them.
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/quillmart ./usr/share/quillmart/icon.png ./usr/share/quillmart/fonts/Roboto-Regular.ttf \
  ./usr/share/applications/in.quillmart.Quillmart.desktop ./usr/share/metainfo/in.quillmart.Quillmart.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/in.quillmart.Quillmart.svg \
  ./usr/share/icons/hicolor/48x48/apps/in.quillmart.Quillmart.png ./usr/share/man/man1/quillmart.1.gz \
  ./usr/share/doc/quillmart/copyright; do
  grep -q " $path\( \|$\)" <<<"$contents" || fail "the package has no $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libsqlite3-0 libpango-1.0-0 libcairo2 libcups2 libzint fonts-lohit-deva fonts-noto-core \
  fonts-noto-color-emoji; do
  grep -q "$p" <<<"$depends" || fail "the package does not depend on $p"
done
grep -Eq -- "-dev( |,|$)" <<<"$depends" && fail "the package depends on a -dev package: $depends"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
if [ -z "${QUILLMART_PACKAGE_UNPACK:-}" ] && "${sudo_cmd[@]}" true 2>/dev/null && command -v apt-get >/dev/null; then
  installs=1
else
  installs=0
fi

# A screen of its own, and a window manager, as the e2e run has.
source "$root/tests/support/xvfb.sh"
xvfb=
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  if ((installs)) && dpkg-query -W -f='${Status}' quillmart 2>/dev/null | grep -q 'ok installed'; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y quillmart >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1366x768x24 "$work/xvfb.log" || fail "no screen: $(cat "$work/xvfb.log")"
xvfb=$xvfb_pid
export DISPLAY=$xvfb_display
HOME=$home openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

data="$home/.local/share/Quillmart/Quillmart"
db="$data/quillmart.db"

# Starts the binary with the empty home, checks its window, its icon and its database, and
# closes it from the title bar's close button.
start_and_close() {
  local binary=$1
  HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb "$binary" >"$work/run.log" 2>&1 &
  app=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmart$' | head -1 || true)
  [ -n "$window" ] || { cat "$work/run.log" >&2; fail "$binary showed no window"; }
  xprop -id "$window" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' || fail "the window has no icon"
  xprop -id "$window" WM_CLASS | grep -q '"quillmart", "Quillmart"' || fail "the window's class: $(xprop -id "$window" WM_CLASS)"
  for _ in $(seq 100); do [ -f "$db" ] && break; sleep 0.1; done
  python3 - "$db" <<'PY' || fail "the database"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("PRAGMA user_version").fetchone()[0] == 13
assert db.execute("SELECT COUNT(*) FROM products").fetchone()[0] >= 0
PY
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH - 20)) $((Y + 20)) click 1
  local status=0
  wait "$app" || status=$?
  app=""
  [ "$status" = 0 ] || { cat "$work/run.log" >&2; fail "$binary ended with status $status"; }
}

# The shop's data as bytes, to compare before and after the package changes.
fingerprint() { (cd "$home" && find .local/share/Quillmart Documents -type f -print0 | sort -z | xargs -0 sha256sum); }

# Help and version need no display.
help_and_version() {
  local binary=$1
  [ "$(DISPLAY= "$binary" --version)" = "Quillmart $version" ] || fail "--version: $(DISPLAY= "$binary" --version)"
  DISPLAY= "$binary" --help | grep -q '^Usage: quillmart' || fail "--help"
  local status=0
  HOME=$home QT_QPA_PLATFORM=offscreen "$binary" --no-such-option >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 2 ] && grep -q "Unknown option 'no-such-option'" "$work/err" || fail "a wrong option: $status"
}

# A sale-sized change a shop would have made, and a backup beside it.
add_shop_data() {
  python3 - "$db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO products (name, purchase_price, selling_price, gst_percentage, stock_quantity, created_at) "
           "VALUES ('चाय पत्ती 250g', 100, 120, 5, 40, '2026-12-15T10:00:00')")
db.commit()
PY
  mkdir -p "$home/Documents/BillingBackups"
  cp "$db" "$home/Documents/BillingBackups/backup_20261214_213000.db"
}

if ((installs)); then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get purge -y quillmart >/dev/null 2>&1 || true
  # The same package marked as an older version, to install over.
  dpkg-deb -R "$deb" "$work/older"
  sed -i 's/^Version: .*/Version: 0.9.0/' "$work/older/DEBIAN/control"
  dpkg-deb --root-owner-group --build "$work/older" "$work/quillmart_0.9.0.deb" >/dev/null
  "${sudo_cmd[@]}" apt-get install -y "$work/quillmart_0.9.0.deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "installing the older version"; }
  [ "$(dpkg-query -W -f='${Version}' quillmart)" = 0.9.0 ] || fail "the older version is not installed"
  # The invoice faces are the system's Roboto, reached through the package's links.
  for face in Roboto-Regular Roboto-Bold; do
    [ -s "/usr/share/quillmart/fonts/$face.ttf" ] || fail "/usr/share/quillmart/fonts/$face.ttf leads nowhere"
  done
  start_and_close /usr/bin/quillmart
  add_shop_data
  before=$(fingerprint)
  step "older version installed, started, data made"

  "${sudo_cmd[@]}" apt-get install -y "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "installing over the older version"; }
  [ "$(dpkg-query -W -f='${Version}' quillmart)" = "$version" ] || fail "not updated to $version"
  [ "$(fingerprint)" = "$before" ] || fail "the update changed the shop's data"
  help_and_version /usr/bin/quillmart
  start_and_close /usr/bin/quillmart
  python3 - "$db" <<'PY' || fail "the product made before the update"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("SELECT COUNT(*) FROM products WHERE name = 'चाय पत्ती 250g'").fetchone()[0] == 1
PY
  before=$(fingerprint)
  step "updated to $version over it: data kept, started again"

  "${sudo_cmd[@]}" apt-get remove -y quillmart >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "remove"; }
  [ ! -e /usr/bin/quillmart ] || fail "removed, but /usr/bin/quillmart is still there"
  # Nothing of it is left for a purge to act on; dpkg says so and succeeds.
  "${sudo_cmd[@]}" dpkg --purge quillmart >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "purge"; }
  dpkg-query -W -f='${Status}' quillmart 2>/dev/null | grep -q 'ok installed' && fail "still installed after the purge"
  [ "$(fingerprint)" = "$before" ] || fail "removing the package changed the shop's data"
  step "removed and purged: data kept"
else
  unpacked="$work/root"
  dpkg-deb -x "$deb" "$unpacked"
  help_and_version "$unpacked/usr/bin/quillmart"
  start_and_close "$unpacked/usr/bin/quillmart"
  step "unpacked (no root to install with), started from there"
fi
echo "package: 1 passed, 0 failed"
