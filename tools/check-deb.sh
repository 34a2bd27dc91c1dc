#!/usr/bin/env bash
# Builds the Debian package, has lintian check it where lintian is installed
# (tools/install-deps.sh all installs it), unpacks it into a scratch root and
# uses what it installed: qvn --help, its manual page, its bash completion and
# a make.
# Each output is read whole before it is searched, so no step can fail on a
# closed pipe, and a failing step says which one it was and what it printed.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "check-deb: $1" >&2; [ -z "${2:-}" ] || printf '%s\n' "$2" | head -20 >&2; exit 1; }

deb=$(tools/make-deb.sh | tail -1)
[ -f "$deb" ] || fail "make-deb.sh named no package ($deb)"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

info=$(dpkg-deb --info "$deb" 2>&1) || fail "dpkg-deb cannot read $deb" "$info"
grep -q '^ Package: qvn$' <<<"$info" || fail "$deb is not the qvn package" "$info"
if command -v lintian >/dev/null; then
  linted=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian finds fault with $deb" "$linted"
else
  echo "check-deb: lintian is not installed; the package is not linted (tools/install-deps.sh all installs it)"
fi
dpkg -x "$deb" "$root"
qvn=$root/usr/bin/qvn

help=$("$qvn" --help 2>&1) || fail "the installed qvn --help failed" "$help"
grep -q '^usage: qvn COMMAND' <<<"$help" || fail "qvn --help prints no usage" "$help"

# man-db runs groff in a seccomp sandbox that some container runtimes refuse.
page=$(MAN_DISABLE_SECCOMP=1 man -l "$root/usr/share/man/man1/qvn.1.gz" 2>&1) ||
  fail "man cannot show the installed manual page" "$page"
grep -q 'EXIT STATUS' <<<"$page" || fail "the manual page has no EXIT STATUS section" "$page"

bash -c "source '$root/usr/share/bash-completion/completions/qvn'
         COMP_WORDS=(qvn make lo); COMP_CWORD=2; _qvn
         [ \"\${COMPREPLY[*]}\" = 'loading1 loading2 load' ]" ||
  fail "the bash completion does not complete 'qvn make lo'"
mkdir -p "$root/pictures"
touch "$root/pictures/My Photo.jpg"
bash -c "source '$root/usr/share/bash-completion/completions/qvn'
         COMP_WORDS=(qvn make load '$root/pictures/My'); COMP_CWORD=3; _qvn
         [ \${#COMPREPLY[@]} = 1 ] && [ \"\${COMPREPLY[0]}\" = '$root/pictures/My Photo.jpg' ]" ||
  fail "the bash completion splits a file name with a space"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw bash-completion <<<"$recommends" || fail "the package does not recommend bash-completion" "$recommends"

made=$("$qvn" make all assets/samples/dusk.jpg -o "$root/out" 2>&1) ||
  fail "the installed qvn cannot make every kind" "$made"
checked=$("$qvn" check "$root/out" 2>&1) || fail "qvn check fails on what it made" "$checked"
echo "The package $deb installs a qvn that runs, its manual page and its completion."
