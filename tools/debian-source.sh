#!/usr/bin/env bash
# Unpacks the Debian source package of NAME, at the version of the installed
# binary package PACKAGE (for a library the Windows build compiles itself
# from the same source as Linux's copy), into DEST/NAME-VERSION, and prints
# that folder. apt's lists of source packages are kept in DEST: the system's
# own apt configuration is neither needed nor changed.
#   tools/debian-source.sh NAME PACKAGE DEST
set -euo pipefail
name=$1 package=$2 dest=$(mkdir -p "$3" && cd "$3" && pwd)
version=$(dpkg-query -W -f='${source:Version}' "$package")
upstream=${version#*:}; upstream=${upstream%-*}
folder="$dest/$name-$upstream"
if [ ! -f "$folder/.unpacked" ]; then
  . /etc/os-release
  mkdir -p "$dest/apt/parts" "$dest/apt/lists/partial" "$dest/apt/cache"
  cat >"$dest/apt/parts/source.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$dest/apt/parts"
       -o "Dir::State::Lists=$dest/apt/lists" -o "Dir::Cache=$dest/apt/cache" -o APT::Sandbox::User=root)
  "${apt[@]}" update >&2
  rm -rf "$folder"
  (cd "$dest" && "${apt[@]}" source --download-only "$name=$version" >&2 &&
   dpkg-source --no-check -x "${name}_${version#*:}.dsc" "$folder" >&2)
  touch "$folder/.unpacked"
fi
echo "$folder"
