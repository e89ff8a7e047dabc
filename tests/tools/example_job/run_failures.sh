#!/usr/bin/env bash
# The example job where something stands in the way: each failure must be said where the
# user looks (an alert in the transcript, which the job's summary lists), and a failed script
# step must end layouthost with status 1.
#
#   run_failures.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"

bash "$src/scripts/example-job.sh" "$build" "$work/ex" > /dev/null 2>&1 || fail "the standard example job"
ex="$work/ex"
pics="$ex/job/Pictures"
prefs="$ex/prefs/HARROWBY/InDesignCS4/Quillmoor.prf"
cp "$prefs" "$ex/good.prf"
grep -q '^system alert' "$ex/transcript.txt" && fail "the standard job shows an alert"

# play NAME [lines...]: the job once more (play_example), with the lines between opening the
# document and the menu choice; the host's status in $status.
play() { play_example "$ex" "$@"; }
said() {  # name, text of the alert
  grep -qxF "system alert \"$2\" answered 1" "$ex/$1.txt" || { fail "$1: the user was not told \"$2\""; grep '^system alert' "$ex/$1.txt"; }
}
fresh_temp() { rm -rf "$ex/temp" && mkdir -p "$ex/temp"; }

# Damaged preferences are kept aside; the job then runs on the default settings.
fresh_temp
printf 'not a container' > "$prefs"
play damaged "reply 1" "press 8"
said damaged "The default settings are used."
[ -f "$prefs.damaged" ] || fail "damaged: the damaged preferences were not kept aside"
cp "$ex/good.prf" "$prefs" && rm -f "$prefs.damaged"

# Preferences that cannot be read or written (a folder has taken the file's name): said at the
# start, as damaged ones are, and again at the end.
fresh_temp
mv "$prefs" "$ex/moved.prf" && mkdir "$prefs"
play unsaved "reply 1" "press 8"
said unsaved "The default settings are used."
said unsaved "Preferences could not be saved."
[ -d "$prefs" ] || fail "unsaved: the folder at the preferences' path was replaced"
rmdir "$prefs" && mv "$ex/moved.prf" "$prefs"

# The HTML folder's name is taken by a file: no pages, and the user learns why.
fresh_temp
mkdir -p "$ex/temp/HARROWBY/InDesignCS4" && printf 'mine' > "$ex/temp/HARROWBY/InDesignCS4/HTML"
play html "reply 1" "reply 1" "press 8"
colon=$(printf '%s' "$ex/temp/HARROWBY/InDesignCS4/HTML:" | tr '/' ':')
said html "The HTML folder \"Root$colon\" cannot be used: its name is taken by a file, or it cannot be written. No information pages are shown."
[ "$(cat "$ex/temp/HARROWBY/InDesignCS4/HTML")" = mine ] || fail "html: the file in the folder's place was touched"

# The preview folder's name is taken by a file: it is the user's, kept and said as the HTML
# folder's is; the pictures are listed without previews and relinked.
fresh_temp
mkdir -p "$ex/temp/HARROWBY/InDesignCS4" && printf 'mine' > "$ex/temp/HARROWBY/InDesignCS4/TmpFiles"
play previews "reply 1" "reply 1" "press 8"
said previews "The preview folder \"Root$(printf '%s' "$ex/temp/HARROWBY/InDesignCS4/TmpFiles" | tr '/' ':')\" cannot be used: its name is taken by a file, or it cannot be written. No previews are shown."
[ "$(cat "$ex/temp/HARROWBY/InDesignCS4/TmpFiles")" = mine ] || fail "previews: the file in the folder's place was touched"
picture_links "$ex/before.lhd" "$ex/job/Example.lhd" "$ex" > "$work/previews.links"
printf '%s\n' "logo.png -> <WORK>/job/Pictures/Logos/logo.png" "harbour.tif -> <WORK>/job/Pictures/Harbour/harbour.tif" \
  "portrait.jpg -> <WORK>/job/Pictures/Web/portrait.jpg" "map.png -> <WORK>/job/Pictures/Maps/map.png" \
  "lighthouse.jpg -> unchanged" "cover.png -> unchanged" "stamp.jpg -> unchanged" | diff -u - "$work/previews.links" ||
  fail "previews: the job did not relink as it does with previews"

# No temporary folder at all: nothing can be listed, and the user is told.
fresh_temp
printf 'x' > "$ex/nofolder"
TEMP_DIR="$ex/nofolder" play notemp "reply 1" "reply 1" "press 8"
said notemp "No temporary folder can be found or made: no previews and no information pages are made."

# A preview folder that is a link to a folder elsewhere: replaced, the folder left alone.
fresh_temp
mkdir -p "$ex/temp/HARROWBY/InDesignCS4" "$ex/elsewhere" && printf 'keep' > "$ex/elsewhere/precious"
ln -s "$ex/elsewhere" "$ex/temp/HARROWBY/InDesignCS4/TmpFiles"
play link "reply 1" "press 8"
[ "$(ls "$ex/elsewhere")" = precious ] || fail "link: the link's target was changed"
[ -d "$ex/temp/HARROWBY/InDesignCS4/TmpFiles" ] && [ ! -L "$ex/temp/HARROWBY/InDesignCS4/TmpFiles" ] ||
  fail "link: the preview folder is not a folder of its own"

# Search entries the job cannot use: a folder name that is not UTF-8, a path beyond 4096 bytes.
fresh_temp
bad="$pics/Bad$(printf '\377')Name"
mkdir -p "$bad" && cp "$pics/Web/portrait.jpg" "$bad/lighthouse.jpg"
deep="$pics/Deep"
mkdir -p "$deep"
(cd "$deep" && for i in $(seq 1 18); do d="d$i$(printf 'x%.0s' $(seq 1 240))"; mkdir "$d" && cd "$d" || exit 1; done &&
  cp "$pics/Web/portrait.jpg" lighthouse.jpg) || fail "the deep folder could not be made"
play entries "reply 1" "reply 1" "press 8"
said entries "2 files or folders in the search folders cannot be used: their names are not valid UTF-8, their paths are longer than 4096 bytes, or they cannot be read."
rm -rf "$bad" "$deep"

# A relink that fails: the embedded stamp's file is found, but it is too large to embed, so
# the load is refused. The user is told how many pictures were not relinked, although the
# window closes by itself, and the box keeps its embedded picture. The large stamp is the
# embedded picture, 9 MB of other data and the picture again, as files that hold several
# pictures one after the other are made: its last bytes end a JPEG as its first bytes start one.
fresh_temp
python3 - "$ex/before.lhd" "$pics/Web/stamp.jpg" <<'PY' || fail "relink: the large stamp could not be made"
import re, sys
data = bytes.fromhex(re.search(r'stamp\.jpg" embedded="1"[^>]*data="([0-9A-F]+)"', open(sys.argv[1]).read()).group(1))
with open(sys.argv[2], "wb") as out:
    out.write(data + bytes(9 << 20) + data)
PY
play relink "reply 1" "press 8" "reply 1"
grep -qxF 'message "Pictures that could not be reloaded: 1" answered 1' "$ex/relink.txt" ||
  { fail "relink: the user was not told of the failed relink"; grep '^message' "$ex/relink.txt"; }
grep -q 'Old Job/Images/stamp.jpg" embedded="1"' "$ex/job/Example.lhd" || fail "relink: the embedded stamp was lost"
rm -f "$pics/Web/stamp.jpg"

# A script step that fails ends the host with status 1; the job without one with 0.
fresh_temp
play fine "reply 1" "press 8"
[ "$status" -eq 0 ] || fail "fine: the host ended with status $status"
fresh_temp
play step "open job/Missing.lhd" "reply 1" "press 8"
[ "$status" -eq 1 ] || fail "step: a failed open ended the host with status $status"
grep -q '^! open failed' "$ex/step.txt" || fail "step: the transcript does not say that the open failed"
exit $failed
