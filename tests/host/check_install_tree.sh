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
# A file manager hands the file it opens as the one argument.
grep -qx "Exec=reedwise %f" "$desktop" || { echo "FAIL: the entry does not start reedwise %f"; exit 1; }
mime=application/x-reedwise-setup
grep -qx "MimeType=$mime;" "$desktop" || { echo "FAIL: the entry does not take $mime"; exit 1; }

# The setup file type as the desktop sees it once the system's caches are rebuilt (by Debian's
# triggers on a real system; by hand here, in a copy, so the tree above stays as installed):
# a *.reedwise.json file is of the type, and the entry is its default application.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/share/mime/packages" "$scratch/share/applications" "$scratch/bin"
cp "$dest/usr/share/mime/packages/$id.xml" "$scratch/share/mime/packages/"
cp "$desktop" "$scratch/share/applications/"
ln -s "$dest/usr/bin/reedwise" "$scratch/bin/reedwise"
update-mime-database "$scratch/share/mime"
update-desktop-database "$scratch/share/applications"
echo '{}' >"$scratch/my harp.reedwise.json"
desk() { PATH="$scratch/bin:$PATH" XDG_DATA_HOME="$scratch/share" XDG_DATA_DIRS="$scratch/share" "$@"; }
type=$(desk gio info -a standard::content-type "$scratch/my harp.reedwise.json" |
  sed -n 's/^ *standard::content-type: //p')
[ "$type" = "$mime" ] || { echo "FAIL: a setup file is of type '$type', not $mime"; exit 1; }
desk gio mime "$mime" | grep -q "^Default application for .*: $id.desktop$" ||
  { echo "FAIL: $id.desktop is not the default application for $mime"; desk gio mime "$mime"; exit 1; }
# Its name in a file manager, in both languages.
for comment in '<comment>Reedwise setup</comment>' '<comment xml:lang="ru">Настройка Reedwise</comment>'; do
  grep -qF "$comment" "$scratch/share/mime/$mime.xml" || { echo "FAIL: the type lacks $comment"; exit 1; }
done

appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml"
echo "install tree OK"
