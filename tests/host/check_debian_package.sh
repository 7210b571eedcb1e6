#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: dependencies computed from the
# executable's libraries, section and description, the files of the install manifest, and
# no lintian errors (its warnings are printed).
# usage: check_debian_package.sh BUILD_DIR OUT_DIR MANIFEST
set -euo pipefail
build=$1 out=$2 manifest=$3

rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
deb=$(ls "$out"/reedwise_*.deb)

info=$(dpkg-deb -I "$deb")
echo "$info"
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
# Qt Print Support and Qt SQL through the modules that load them on first use.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6sql6 libpulse0 \
  libfftw3-double3 libc6; do
  if ! grep -Eq "(^|, )$lib( \(>= [^)]*\))?(,|$)" <<<"$depends"; then
    echo "FAIL: Depends lacks $lib: $depends"
    exit 1
  fi
done
# Sound goes straight to the sound server and the single-instance guard uses a plain socket:
# neither Qt Multimedia nor Qt Network is needed.
for lib in libqt6multimedia libqt6network; do
  if grep -q "$lib" <<<"$depends"; then
    echo "FAIL: Depends still names $lib: $depends"
    exit 1
  fi
done
[ "$(field Section)" = sound ] || { echo "FAIL: section is '$(field Section)'"; exit 1; }
[ -n "$(field Description | sed -n 2p)" ] || { echo "FAIL: no long description"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
if ! diff -u <(LC_ALL=C sort "$manifest") <(echo "$contents"); then
  echo "FAIL: the package's files differ from $manifest"
  exit 1
fi
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then
  echo "FAIL: files not owned by root"
  exit 1
fi

# --fail-on error: warnings are reported, errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "Debian package OK"
