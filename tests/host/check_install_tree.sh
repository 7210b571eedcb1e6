#!/usr/bin/env bash
# Installs the build into a DESTDIR under /usr and checks the tree: exactly the files of the
# manifest, PNG icons of their nominal sizes, a valid menu entry and valid AppStream metainfo.
# usage: check_install_tree.sh BUILD_DIR DESTDIR MANIFEST APP_ID
set -euo pipefail
build=$1 dest=$2 manifest=$3 id=$4

rm -rf "$dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

actual=$(cd "$dest" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
if ! diff -u <(LC_ALL=C sort "$manifest") <(echo "$actual"); then
  echo "FAIL: the install tree differs from $manifest (- expected, + installed)"
  exit 1
fi

for png in "$dest"/usr/share/icons/hicolor/*x*/apps/"$id".png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  got=$(file -b "$png" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')
  if [ "$got" != "$size" ]; then
    echo "FAIL: $png is $got, not $size"
    exit 1
  fi
done

desktop="$dest/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop"
grep -qx "Icon=$id" "$desktop" || { echo "FAIL: the entry does not name the icon $id"; exit 1; }
grep -qx "Exec=reedwise" "$desktop" || { echo "FAIL: the entry does not start reedwise"; exit 1; }

appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml"
echo "install tree OK"
