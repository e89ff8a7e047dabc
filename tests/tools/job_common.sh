# job_common.sh — what the end-to-end job tests share, sourced by their scripts: a fresh work
# folder, real PNG pictures drawn at set-up, the layout host played on a script, the work
# folder's paths written as <WORK> (and <WORK:> in the colon form), and the comparison with
# golden files (QM_UPDATE_GOLDEN=1 rewrites them instead).
#
#   . "$src/tests/tools/job_common.sh"    # after setting build to the build folder

failed=0
fail() { echo "FAILED: $*"; failed=1; }

# fresh_work DIR: empties DIR (made when missing) and sets work to its absolute path.
fresh_work() {
  rm -rf "$1"
  mkdir -p "$1"
  work=$(cd "$1" && pwd)
}

# draw_pngs FOLDER NAME:WIDTH:HEIGHT:COLOUR:DPI...: real PNG files drawn into FOLDER (made
# when missing); COLOUR is the PNG colour type: 0 grey, 2 RGB, 6 RGB with alpha.
draw_pngs() {
  mkdir -p "$1"
  python3 - "$@" <<'PY'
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
for spec in sys.argv[2:]:
    name, w, h, colour, dpi = spec.split(":")
    png(sys.argv[1] + "/" + name, int(w), int(h), int(colour), int(dpi))
PY
}

# colon_form PATH: the path as the product writes it, the root volume's name first.
colon_form() {
  printf '%s%s' "${QM_ROOT_VOLUME:-Root}" "$(printf '%s' "$1" | tr '/' ':')"
}

# run_host FOLDER SCRIPT TRANSCRIPT [ARGS...]: plays SCRIPT in FOLDER with the plug-ins of the
# build, the preferences and temporary files in FOLDER/prefs and FOLDER/temp; what the host
# prints goes to FOLDER/host-out.txt. Fails the test when the host ends with an error; a host
# that waits for ever (on a FIFO, say) is stopped after a minute, which fails it too.
run_host() {
  local folder=$1 script=$2 transcript=$3
  shift 3
  (cd "$folder" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$folder/prefs" QM_TEMP_DIR="$folder/temp" \
    timeout 60 "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --script "$script" --transcript "$transcript" "$@" \
    > "$folder/host-out.txt" 2>&1) || fail "the host ended with an error on $script"
}

# play_example EX NAME [LINES...]: the example job that scripts/example-job.sh wrote into EX
# played once more by EX/NAME.script on the document as it was: LINES between opening the
# document and the choice of $MENU (the main window without it), then idle, save and quit; the
# preferences from $PREFS (EX/prefs without it), the temporary files in $TEMP_DIR (EX/temp
# without it), the transcript in EX/NAME.txt, the host's status in $status.
play_example() {
  local ex=$1 name=$2
  shift 2
  cp "$ex/before.lhd" "$ex/job/Example.lhd"
  {
    echo "open job/Example.lhd"
    printf '%s\n' "$@"
    printf 'menu %s\nidle 60\nsave\nquit\n' "${MENU:-Main:Plugin_Menu:Quillmoor:Main Window...}"
  } > "$ex/$name.script"
  (cd "$ex" && TZ=UTC LC_ALL=C QM_PREFS_DIR="${PREFS:-$ex/prefs}" QM_TEMP_DIR="${TEMP_DIR:-$ex/temp}" timeout 60 \
    "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --script "$name.script" --transcript "$name.txt")
  status=$?
}

# make_document FOLDER SCRIPT: plays a script that writes a document (new, place, saveas,
# quit), with preferences and temporary files of its own under FOLDER/make-env, so that the
# job's preferences are not touched; its transcript is FOLDER/make.txt.
make_document() {
  local folder=$1 script=$2
  mkdir -p "$folder/make-env/prefs" "$folder/make-env/temp"
  (cd "$folder" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$folder/make-env/prefs" QM_TEMP_DIR="$folder/make-env/temp" \
    timeout 60 "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --script "$script" --transcript make.txt \
    > "$folder/make-out.txt" 2>&1) || fail "the host could not make the document with $script"
}

# replace_all_and_reload: the script's last lines for the find-and-replace window, once its
# fields are filled: Replace all, Reload all, the answer to the reload's message, closing the
# window; the menu choice that opens it (the queued actions play inside it), save and quit.
replace_all_and_reload() {
  printf '%s\n' 'press 12' 'press 16' 'reply 1' 'press 17' \
    'menu Main:Plugin_Menu:Quillmoor:Find and Replace...' save quit
}

# all_played TRANSCRIPT: fails the test for every step the host could not play, every window
# left waiting and every queued user action nothing asked for.
all_played() {
  if grep -q -e '^! ' -e '^not needed: ' "$1"; then
    fail "the host could not play every step:"
    grep -e '^! ' -e '^not needed: ' "$1"
  fi
}

# picture_links BEFORE AFTER FOLDER: every picture of the document BEFORE, in its order, as
# "NAME -> PATH", PATH the file the same frame's link names in the document AFTER (FOLDER
# written as <WORK>), or "NAME -> unchanged" when it names the same file as before; "NAME ->
# none" for a frame that shows no picture after.
picture_links() {
  python3 - "$@" <<'PY'
import os, sys, xml.etree.ElementTree as ET
def links(path):
    found = []
    for frame in ET.parse(path).getroot().iter("frame"):
        link = next(frame.iter("link"), None)
        if link is not None:
            found.append((frame.get("uid"), link.get("path", "")))
    return found
before, after, folder = sys.argv[1], dict(links(sys.argv[2])), sys.argv[3]
for frame, path in links(before):
    now = after.get(frame)
    shown = "none" if now is None else "unchanged" if now == path else now.replace(folder, "<WORK>")
    print(os.path.basename(path), "->", shown)
PY
}

# normal_paths FOLDER: a filter that writes FOLDER as <WORK>, and its colon form (the root
# volume's name first) as <WORK:>.
normal_paths() {
  sed -e "s|$1|<WORK>|g" -e "s|$(colon_form "$1")|<WORK:>|g"
}

# compare_golden GOLDEN OUT FILE...: compares each FILE of OUT with its golden copy, failing
# the test on a difference; with QM_UPDATE_GOLDEN=1 copies them into GOLDEN and ends the
# script with success.
compare_golden() {
  local golden=$1 out=$2 f
  shift 2
  if [ "${QM_UPDATE_GOLDEN:-0}" = 1 ]; then
    mkdir -p "$golden"
    for f in "$@"; do cp "$out/$f" "$golden/$f"; done
    echo "golden files written to $golden"
    exit 0
  fi
  for f in "$@"; do
    diff -u "$golden/$f" "$out/$f" || fail "$f differs from the golden file (QM_UPDATE_GOLDEN=1 rewrites it)"
  done
}
