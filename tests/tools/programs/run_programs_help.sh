#!/usr/bin/env bash
# Each program's --help says what it does, how it is called, the environment it reads and its
# exit statuses, and ends with status 0; a program given no option takes none for a path; and
# qm_jobprefs names what is wrong with a search folder or a preferences file it cannot write.
#
#   run_programs_help.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
tools="$build/tools/examplegen"

# help NAME PROGRAM TEXT...: PROGRAM --help ends with 0 and prints its usage, each TEXT and
# its exit statuses.
help() {
  local name=$1 program=$2
  shift 2
  (cd "$work" && "$program" --help) > "$work/$name.help" 2> "$work/$name.err"
  local status=$?
  [ $status -eq 0 ] || fail "$name --help ended with $status"
  grep -q "^usage: $name" "$work/$name.help" || fail "$name --help gives no usage"
  grep -qF "Exit status: 0" "$work/$name.help" || fail "$name --help gives no exit statuses"
  local text
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.help" || fail "$name --help does not say: $text"
  done
}
help qm_jobprefs "$tools/qm_jobprefs" "writes the product's preferences file" "--show" "QM_PREFS_DIR" "~/.config" \
  "HARROWBY/InDesignCS4/Quillmoor.prf" "QM_ROOT_VOLUME"
help qm_jobreport "$tools/qm_jobreport" "says in words what a job did" "It reads no environment."
help qm_examplegen "$tools/qm_examplegen" "writes a job to try the product on" "example <folder>" "bench <folder>" \
  "It reads no environment."
help qm_picturegen "$build/tools/picturegen/qm_picturegen" "draws the product's pictures" "It reads no environment."
# No file or folder is made under the option's name.
[ -e "$work/--help" ] && fail "a program took --help for a path"

# An option qm_picturegen does not know is no folder either.
(cd "$work" && "$build/tools/picturegen/qm_picturegen" --folder) > /dev/null 2> "$work/picturegen.err"
[ $? -eq 2 ] && grep -q '^usage: qm_picturegen' "$work/picturegen.err" || fail "qm_picturegen took --folder for a folder"

# qm_jobprefs: a file given as a search folder, a folder that is not there, and a preferences
# file that cannot be written, each with its reason; nothing is written.
mkdir -p "$work/pictures" && printf 'x' > "$work/Layout.lhd"
refused() {  # expected message, then the arguments
  local want=$1
  shift
  (cd "$work" && "$tools/qm_jobprefs" "$@") > /dev/null 2> "$work/jobprefs.err"
  [ $? -eq 1 ] || fail "qm_jobprefs $*: not refused"
  grep -qxF "$want" "$work/jobprefs.err" || { fail "qm_jobprefs $*: not said: $want"; cat "$work/jobprefs.err"; }
}
refused "qm_jobprefs: Layout.lhd is a file, not a folder" out.prf pictures Layout.lhd
refused "qm_jobprefs: no such folder Gone: No such file or directory" out.prf Gone
refused "qm_jobprefs: cannot write none/out.prf: none: No such file or directory" none/out.prf pictures
mkdir -p "$work/taken.prf"
refused "qm_jobprefs: cannot write taken.prf: Is a directory" taken.prf pictures
refused "qm_jobprefs: cannot write Layout.lhd/out.prf: Layout.lhd: Not a directory" Layout.lhd/out.prf pictures
[ -e "$work/out.prf" ] && fail "qm_jobprefs wrote preferences it refused"
(cd "$work" && "$tools/qm_jobprefs" good.prf pictures) || fail "qm_jobprefs refused a good folder"
exit $failed
