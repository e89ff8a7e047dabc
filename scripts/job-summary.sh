#!/usr/bin/env bash
# Says in words what a job that layouthost played did: the report of qm_jobreport, what the
# product said (its messages and alerts in the transcript), the steps the host reported as
# failed, the queued actions nothing asked for, the host's status, the saved document and the
# HTML pages in the temporary folder.
#
#   scripts/job-summary.sh <report> <transcript> <host status> <document> <temporary folder>
set -uo pipefail
report=$1 transcript=$2 host=$3 document=$4 temp=$5

cat "$report"
# The product speaks through its message box and through the system's alerts.
if grep -q -e '^message "' -e '^system alert "' "$transcript"; then
  echo "The product said:"
  grep -e '^message "' -e '^system alert "' "$transcript" |
    sed -e 's/^\(message\|system alert\) "\(.*\)" answered .*/  \2/'
fi
if grep -q '^! ' "$transcript"; then
  echo "The host reported:"
  grep '^! ' "$transcript" | sed 's/^! /  /'
fi
if grep -q '^not needed: ' "$transcript"; then
  echo "Queued in the script, but nothing asked for it:"
  grep '^not needed: ' "$transcript" | sed -e 's/^not needed: /  /' -e 's/: nothing asked for it$//'
fi
[ "$host" -eq 0 ] || echo "The host ended with status $host."
echo "The saved document: $document"
pages=$( (cd "$temp" && find . -name '*.html') 2>/dev/null | sort | sed 's|^\./||')
if [ -n "$pages" ]; then
  echo "The HTML pages, in $temp:"
  echo "$pages" | sed 's/^/  /'
else
  echo "No HTML pages were written."
fi
echo "What the host did, step by step: $transcript"
