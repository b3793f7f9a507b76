#!/usr/bin/env bash
# Installs the build into a throwaway prefix and checks that the installed app starts and quits.
set -u
build=$1
script_dir=$(dirname "$0")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
"$script_dir/starts-and-quits.sh" "$prefix/bin/quirnel"
