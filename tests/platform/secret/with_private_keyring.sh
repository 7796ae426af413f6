#!/bin/sh
# Runs a command inside the D-Bus session that dbus-run-session gave this script, after starting a
# throw-away login keyring (secrets component only) unlocked with a random password from standard input.
set -eu
# A keyring kept from an earlier run is locked with that run's password: the daemon would ask for it
# through a prompt nobody sees, and every store would fail.
keyrings="${XDG_DATA_HOME:-$HOME/.local/share}/keyrings"
if [ -e "$keyrings/login.keyring" ]; then
  echo "$keyrings already holds a login keyring; run this script with a throw-away HOME" >&2
  exit 1
fi
head -c 18 /dev/urandom | base64 | gnome-keyring-daemon --unlock --components=secrets >/dev/null

# The daemon claims its bus name only after it returns; a request before that would have the bus
# start a second daemon without the unlocked keyring.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true'; do
  tries=$((tries + 1))
  if [ "$tries" -ge 1200 ]; then  # a minute: a loaded machine may be slow to start it
    echo "gnome-keyring-daemon did not claim org.freedesktop.secrets" >&2
    exit 1
  fi
  sleep 0.05
done
exec "$@"
