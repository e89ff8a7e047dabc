#!/usr/bin/env bash
# Starts and stops the MariaDB server of the database tests: one server per test run, as the
# running user, with its data folder and socket in a private folder of the temporary folder,
# no network port, and a generated password that stays in that folder (mode 0600). It speaks
# the full UTF-8 (utf8mb4) by default, so that its tables hold every character; a second
# database of the account has latin1 as its default, as many servers have.
#   mariadb-test-server.sh start <state-file>   writes "status=ok" and the server's place,
#                                               or "status=skip" and the reason
#   mariadb-test-server.sh stop <state-file>    stops the server and removes its folder
#   mariadb-test-server.sh restart <state-file> starts the server of a started state again
#                                               on its data, after it stopped (a test that
#                                               kills its own private server); exit 1 when it
#                                               does not come up
# "start" exits 0 either way, so that the tests themselves report a skip with the reason; in a
# CI run (the environment variable CI set, as .ci/run has it) a server that cannot start
# fails the run instead: there the server tests must run.
# The test account may make accounts of its own and grant them rights on its database, so
# that a test can work as a user with fewer rights.
set -uo pipefail
action=${1:-}
state=${2:-}
[ -n "$action" ] && [ -n "$state" ] || { echo "usage: $0 start|stop|restart <state-file>" >&2; exit 2; }

skip() {
  printf 'status=skip\nreason=%s\n' "$1" > "$state"
  if [ -n "${CI:-}" ]; then
    echo "MariaDB test server not started, and a CI run needs it: $1" >&2
    exit 1
  fi
  echo "MariaDB test server not started: $1"
  exit 0
}

# Runs the server on the data of folder $1 (socket, pid and log there) with the account's
# password $2, and waits until the account answers: 0 when it does, 1 when it did not come up.
run_server() {
  local dir=$1 password=$2
  "$server" --no-defaults --datadir="$dir/data" --socket="$dir/mysql.sock" --skip-networking \
    --pid-file="$dir/mariadbd.pid" --user="$user" ${init_file:+--init-file="$init_file"} \
    --innodb-buffer-pool-size=32M --character-set-server=utf8mb4 --log-error="$dir/error.log" \
    > /dev/null 2>&1 < /dev/null &
  local launched=$!
  for _ in $(seq 1 300); do
    # Ready once the account of the init file answers: the file has run by then.
    if [ -S "$dir/mysql.sock" ] && MYSQL_PWD="$password" "$client" --no-defaults --socket="$dir/mysql.sock" \
         --user=quillmoor --execute="SELECT 1" quillmoor > /dev/null 2>&1; then return 0; fi
    kill -0 $launched 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

find_programs() {
  server=$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd 2>/dev/null)
  installer=$(command -v mariadb-install-db || command -v mysql_install_db)
  client=$(command -v mariadb || command -v mysql)
  user=$(id -un)
}

stop_server() {
  local dir=$1
  if [ -f "$dir/mariadbd.pid" ]; then
    local pid
    pid=$(cat "$dir/mariadbd.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  mkdir -p "$(dirname "$state")"
  if [ -f "$state" ]; then   # a server left by an interrupted run
    old=$(sed -n 's/^dir=//p' "$state")
    [ -n "$old" ] && [ -d "$old" ] && stop_server "$old"
    rm -f "$state"
  fi
  find_programs
  [ -n "$server" ] && [ -n "$installer" ] && [ -n "$client" ] ||
    skip "mariadbd, mariadb-install-db or the mariadb client is not installed (scripts/setup.sh installs mariadb-server)"
  umask 077
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qm-mariadb.XXXXXX") || skip "no private folder in the temporary folder"
  if ! "$installer" --no-defaults --datadir="$dir/data" --user="$user" --skip-test-db \
       --skip-name-resolve --auth-root-authentication-method=socket > "$dir/install.log" 2>&1; then
    reason="mariadb-install-db failed: $(tail -n 3 "$dir/install.log" | tr '\n' ' ')"
    rm -rf "$dir"
    skip "$reason"
  fi
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  printf '%s' "$password" > "$dir/password"
  cat > "$dir/init.sql" <<SQL
CREATE DATABASE IF NOT EXISTS quillmoor;
CREATE DATABASE IF NOT EXISTS quillmoor_latin1 CHARACTER SET latin1;
CREATE USER IF NOT EXISTS 'quillmoor'@'localhost' IDENTIFIED BY '$password';
GRANT ALL ON quillmoor.* TO 'quillmoor'@'localhost' WITH GRANT OPTION;
GRANT CREATE USER ON *.* TO 'quillmoor'@'localhost';
GRANT ALL ON quillmoor_latin1.* TO 'quillmoor'@'localhost';
SQL
  init_file="$dir/init.sql"
  if ! run_server "$dir" "$password"; then
    reason="mariadbd did not start: $(tail -n 3 "$dir/error.log" 2>/dev/null | tr '\n' ' ')"
    stop_server "$dir"
    skip "$reason"
  fi
  # The init file ran at start; the password stays only in the private folder.
  rm -f "$dir/init.sql"
  printf 'status=ok\ndir=%s\nsocket=%s\nuser=quillmoor\ndatabase=quillmoor\nlatin1database=quillmoor_latin1\npasswordfile=%s\n' \
    "$dir" "$dir/mysql.sock" "$dir/password" > "$state"
  echo "MariaDB test server running in $dir"
  ;;
restart)
  [ -f "$state" ] && grep -q '^status=ok$' "$state" || { echo "no started server in $state" >&2; exit 1; }
  dir=$(sed -n 's/^dir=//p' "$state")
  find_programs
  init_file=
  run_server "$dir" "$(cat "$dir/password")" || { echo "mariadbd did not start again" >&2; exit 1; }
  echo "MariaDB test server running again in $dir"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(sed -n 's/^dir=//p' "$state")
  [ -n "$dir" ] && [ -d "$dir" ] && stop_server "$dir"
  rm -f "$state"
  ;;
*)
  echo "usage: $0 start|stop|restart <state-file>" >&2
  exit 2
  ;;
esac
