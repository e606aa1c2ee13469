#!/usr/bin/env bash
# Interrupts the data-file operations again and again, the way a crash or a power cut would,
# and then checks what is left: the data file passes PRAGMA integrity_check, every row a second
# till was told was committed is in it, and no temporary file is left behind.
#
#   tools/killloop.sh [DATATOOL] [MEGABYTES] [KILLS]
#
# DATATOOL is the built morvique_datatool (default build/tools/datatool/morvique_datatool),
# MEGABYTES the size of the data file (default 300), KILLS the interruptions per operation
# (default 25). Runs restore, backup, compaction and the automatic backup in turn; a second
# till (the tool's writer) posts rows during all but the restore loop.
set -euo pipefail

tool=$(realpath "${1:-build/tools/datatool/morvique_datatool}")
megabytes=${2:-300}
kills=${3:-25}
work=$(mktemp -d "${TMPDIR:-/tmp}/killloop.XXXXXX")
data=$work/data.db
folder=$work/备份
mkdir "$folder"
trap 'kill "${writer:-0}" 2>/dev/null || true' EXIT

step() { printf '%s  %s\n' "$(date +%T)" "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

step "building a data file of ${megabytes} MB in $work"
"$tool" fill "$data" "$megabytes"
"$tool" backup "$data" "$folder/source.db"   # what the restores put back
ls -l "$data"

# One operation, killed at a random moment within the time it takes when left alone.
duration_ms() {
    local start end
    start=$(date +%s%N)
    "$tool" "$@" >/dev/null || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}

run_killed() {
    local limit=$1; shift
    local delay=$(( RANDOM % (limit > 0 ? limit : 1) ))
    "$tool" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$(printf '0.%03d' $(( delay % 1000 )))"
    sleep $(( delay / 1000 ))
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # What the next start of the program does: the sweep, then the login opens the file.
    "$tool" sweep "$data" "$folder"
    "$tool" check "$data" >/dev/null || fail "integrity check after $1"
    # Each copy an operation finished must be whole; they are then removed to save space.
    for f in "$folder"/*.db; do
        case $(basename "$f") in source.db) continue ;; esac
        "$tool" check "$f" >/dev/null || fail "backup $f does not pass the integrity check"
        rm -f "$f"
    done
}

loop() {
    local name=$1; shift
    local limit
    limit=$(duration_ms "$@")
    step "$name: takes ${limit} ms when left alone; $kills interruptions"
    for _ in $(seq "$kills"); do
        run_killed "$limit" "$@"
    done
}

loop restore restore "$data" "$folder/source.db" "$folder"

"$tool" writer "$data" "$work/committed.txt" 1000000 &
writer=$!
loop backup backup "$data" "$folder/manual.db"
loop compaction compact "$data" "$folder"
loop "automatic backup" autobackup "$data" "$folder"
kill "$writer"; wait "$writer" 2>/dev/null || true
unset writer

step "final checks"
"$tool" sweep "$data" "$folder"
"$tool" check "$data" || fail "integrity check"
"$tool" verify "$data" "$work/committed.txt" || fail "committed rows lost"
strays=$(find "$work" -name '.morvique-*' -o -name '*.tmp*' -o -name '*-journal')
[ -z "$strays" ] || fail "temporary files left: $strays"
step "all good: every file whole, no committed row lost, no temporary file left"
rm -rf "$work"
