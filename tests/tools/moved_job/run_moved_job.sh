#!/usr/bin/env bash
# The main job on a document written here from scratch: three pictures placed by the layout
# host and saved, then their folder moved away, so that every picture is missing. The job
# must relink all three from the new folder (the host answers their facts from what the
# document keeps). A second document, written by hand without such facts, names one missing
# picture beside one in place: the window lists the one and says that one was left out.
# The move is also mended in the find-and-replace window with the folders dropped on it.
# Compares the report and the saved links with golden/ (QM_UPDATE_GOLDEN=1 rewrites them).
#
#   run_moved_job.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
golden="$src/tests/tools/moved_job/golden"
rm -rf "$3"
mkdir -p "$3"
work=$(cd "$3" && pwd)
tools="$build/tools/examplegen"
host="$build/standins/layouthost/layouthost"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Real PNG files of different sizes and colour types, drawn here.
mkdir -p "$work/Job/Images"
python3 - "$work/Job/Images" <<'PY'
import struct, sys, zlib
def png(path, w, h, colour, dpi):
    chans = {0: 1, 2: 3, 6: 4}[colour]
    rows = b"".join(b"\0" + bytes(((x * 7 + y * 3 + c * 50) & 255) for x in range(w) for c in range(chans)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    ppm = round(dpi / 0.0254)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, 0)) +
                chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1)) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
png(sys.argv[1] + "/a.png", 120, 80, 2, 300)
png(sys.argv[1] + "/b.png", 64, 64, 0, 72)
png(sys.argv[1] + "/c.png", 90, 150, 6, 150)
PY
# Relative paths in a script are taken from its folder and stored absolute.
cat > "$work/make.script" <<SCRIPT
new Layout
place 0 Job/Images/a.png
place 0 Job/Images/b.png
place 0 ./Job/Images/c.png
saveas Job/Moved.lhd
quit
SCRIPT
(cd "$work" && "$host" --plugins "$build/Plug-Ins" --script make.script > make.txt) || fail "the host could not make the document"
cp "$work/Job/Moved.lhd" "$work/before.lhd"
mkdir -p "$work/Moved" && mv "$work/Job/Images" "$work/Moved/Images"

prefs="$work/prefs/HARROWBY/InDesignCS4"
mkdir -p "$prefs" "$work/temp"
"$tools/qm_jobprefs" "$prefs/Quillmoor.prf" "$work/Moved" || fail "qm_jobprefs"
run_job() {  # document, transcript
  printf 'open %s\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n' "$1" > "$work/job.script"
  (cd "$work" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$work/prefs" QM_TEMP_DIR="$work/temp" \
    "$host" --plugins "$build/Plug-Ins" --script job.script --transcript "$2") || fail "the host ended with an error on $1"
}
run_job Job/Moved.lhd moved.txt
mkdir -p "$work/out"
normal() { sed -e "s|$work|<WORK>|g"; }
"$tools/qm_jobreport" "$work/before.lhd" "$work/Job/Moved.lhd" "$work/Moved" | normal > "$work/out/report.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "pictures that can be found are still missing"
grep -o '<link [^>]*>' "$work/Job/Moved.lhd" | sed -e 's/ mtime="[0-9]*"//' | normal > "$work/out/links.txt"

# The same move mended by hand in the find-and-replace window: the old and the new folder are
# dropped onto its find and replace fields, every path is replaced and every picture reloaded.
cp "$work/before.lhd" "$work/Job/Replaced.lhd"
cat > "$work/replace.script" <<SCRIPT
open Job/Replaced.lhd
drop 1 $work/Job
drop 2 $work/Moved
press 12
press 16
reply 1
press 17
menu Main:Plugin_Menu:Quillmoor:Find and Replace...
save
quit
SCRIPT
(cd "$work" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$work/prefs" QM_TEMP_DIR="$work/temp" \
  "$host" --plugins "$build/Plug-Ins" --script replace.script --transcript replace.txt) ||
  { fail "the find-and-replace job ended with an error"; grep '^!' "$work/replace.txt"; }
grep -qxF 'message "The pictures have been reloaded." answered 1' "$work/replace.txt" || fail "find and replace: no reload"
"$tools/qm_jobreport" "$work/before.lhd" "$work/Job/Replaced.lhd" "$work/Moved" | grep -qF '3 pictures: 3 found and relinked' ||
  fail "find and replace did not relink the three pictures"

# Written by hand, without kept facts: x.png is gone, b.png is in place.
cat > "$work/Job/Hand.lhd" <<DOC
<?xml version="1.0" encoding="UTF-8"?>
<document name="Hand.lhd" nextUID="100">
  <layers><layer uid="10" name="Pictures" visible="1" locked="0"/></layers>
  <spreads>
    <spread uid="20"><page uid="21" w="595" h="842"/>
      <frame uid="30" layer="10" bounds="20 20 120 120"><image uid="31"><link uid="32" path="$work/Gone/x.png"/></image></frame>
      <frame uid="33" layer="10" bounds="20 200 120 300"><image uid="34"><link uid="35" path="$work/Moved/Images/b.png"/></image></frame>
    </spread>
  </spreads>
</document>
DOC
run_job Job/Hand.lhd hand.txt
grep -F "message \"1 pictures were left out of the list: the layout program gives no picture information on them" \
  "$work/hand.txt" > /dev/null || fail "the window does not say that one picture was left out"

if [ "${QM_UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$work/out"/{report,links}.txt "$golden/"
  echo "golden files written to $golden"
  exit 0
fi
for f in report links; do
  diff -u "$golden/$f.txt" "$work/out/$f.txt" || fail "$f.txt differs from the golden file (QM_UPDATE_GOLDEN=1 rewrites it)"
done
exit $failed
