#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and uses what it
# installed: qvn --help, its manual page, its bash completion and a make.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(tools/make-deb.sh | tail -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --info "$deb" | grep -q '^ Package: qvn$'
dpkg -x "$deb" "$root"
qvn=$root/usr/bin/qvn
"$qvn" --help | grep -q '^usage: qvn COMMAND'
man -l "$root/usr/share/man/man1/qvn.1.gz" 2>/dev/null | grep -q 'EXIT STATUS'
bash -c "source '$root/usr/share/bash-completion/completions/qvn'
         COMP_WORDS=(qvn make lo); COMP_CWORD=2; _qvn
         [ \"\${COMPREPLY[*]}\" = 'loading1 loading2 load' ]"
"$qvn" make all assets/samples/dusk.jpg -o "$root/out" >/dev/null
"$qvn" check "$root/out" >/dev/null
echo "The package $deb installs a qvn that runs, its manual page and its completion."
