#!/bin/sh
# with_temp_config_home.sh <program> [argument...]
# Runs a GUI test with a configuration folder of its own, removed afterwards: Qt writes the file
# dialog's history to $XDG_CONFIG_HOME/QtProject.conf, which must not be the user's.
dir="$(mktemp -d "${TMPDIR:-/tmp}/zandrel-config-XXXXXX")" || exit 1
trap 'rm -rf "$dir"' EXIT
trap 'exit 143' TERM INT HUP
XDG_CONFIG_HOME="$dir" "$@"
