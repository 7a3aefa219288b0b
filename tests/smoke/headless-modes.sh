#!/usr/bin/env bash
# Without any display the desktop client still packs itself and installs an update, printing what it
# would have shown, and ends.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

mkdir -p "$work/install dir"
cp "$program" "$work/install dir/albrevo"
out=$("$work/install dir/albrevo" -compress 2>&1)
[ -s "$work/install dir/update.dat" ] || { echo "no update.dat: $out"; exit 1; }
grep -q " original" <<<"$out" || { echo "no summary printed: $out"; exit 1; }

# The package unpacks to the program itself (checked with another zlib where one is at hand).
if command -v python3 >/dev/null; then
    python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], "rb").read()))' \
        "$work/install dir/update.dat" >"$work/unpacked"
    cmp -s "$work/unpacked" "$program" || { echo "update.dat does not unpack to the program"; exit 1; }
fi

# Installing: a copy named temp.exe replaces the program at the target path, blanks and all.
echo "old program" >"$work/install dir/target program"
cp "$program" "$work/install dir/temp.exe"
out=$("$work/install dir/temp.exe" -update "-path=$work/install dir/target program" 2>&1)
grep -q "successfully updated" <<<"$out" || { echo "no success message: $out"; exit 1; }
cmp -s "$work/install dir/target program" "$program" || { echo "the target was not replaced"; exit 1; }
[ -x "$work/install dir/target program" ] || { echo "the target lost its executable bit"; exit 1; }

# Without a display and without a mode there is nothing to show: a clear message and exit 1.
if "$work/install dir/albrevo" 2>"$work/err"; then
    echo "albrevo without a display claimed success"
    exit 1
fi
grep -q "needs a display" "$work/err" || { echo "no clear message: $(cat "$work/err")"; exit 1; }
echo "smoke: headless modes passed"
