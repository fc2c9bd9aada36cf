#!/usr/bin/env bash
# The desktop keyring for real: first with no session bus to reach (a counter started outside
# a desktop session), then a private GNOME Keyring, unlocked, on a session bus of its own.
#   tests/keyring/keyring_test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
tests="$build/tests/test_core"
inner=$(mktemp /tmp/quillmart-keyring.XXXXXX.sh)
home=$(mktemp -d /tmp/quillmart-keyring.XXXXXX)
trap 'rm -rf "$inner" "$home"' EXIT
cat >"$inner" <<INNER
set -euo pipefail
export HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen
# An unlocked login keyring, as a desktop session has one.
eval "\$(printf 'keyring-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize 2>/dev/null)" >/dev/null
QUILLMART_TEST_KEYRING=1 "$tests" --gtest_filter='SecretStoreTest.TheDesktopKeyringKeepsAndForgetsAPassword' --gtest_brief=1
INNER
HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus \
  QUILLMART_TEST_NO_KEYRING=1 "$tests" --gtest_filter='SecretStoreTest.AnAbsentKeyringIsSaid' --gtest_brief=1
dbus-run-session -- bash "$inner" 2> >(grep -v "Failed to set fd limit" >&2)
echo "keyring: 2 passed, 0 failed"
