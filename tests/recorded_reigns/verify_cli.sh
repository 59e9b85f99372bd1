#!/bin/sh
# kelvoran --verify on copies of a recording of the suite with a fault
# planted in each: a changed season's draws (a divergence named by its
# season, exit 1), the end cut off or a line cut (exit 3), a newer version and a file
# that is no recording (refused, exit 2); the recording itself exits 0.
#   verify_cli.sh KELVORAN DATA_DIR RECORDING   (absolute paths)
set -u
game=$1 recording=$3
cd "$2" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect() {  # CODE PATTERN FILE
    out=$("$game" --verify "$3" 2>&1)
    code=$?
    [ "$code" -eq "$1" ] || fail "$3: exit $code, not $1: $out"
    printf '%s\n' "$out" | grep -q -- "$2" || fail "$3: \"$out\" lacks \"$2\""
}

expect 0 "hall of fame" "$recording"
# The third season's draws changed: the line names that season.
awk '/^season / && ++n == 3 { $5 = $5 + 1; print "year " $2 " " $3 > "/dev/stderr" } { print }' \
    "$recording" > "$scratch/planted.rec" 2> "$scratch/where"
read -r _ year season < "$scratch/where"
case $season in 1) name=winter ;; 2) name=spring ;; 3) name=summer ;; *) name=autumn ;; esac
expect 1 "^diverges: year $year, $name: .* draws so far where the recording has" "$scratch/planted.rec"
grep -v '^end ' "$recording" > "$scratch/cut.rec"
expect 3 "^cut short (year " "$scratch/cut.rec"
# Cut inside its last line, as a full disk cuts a file: played up to there.
size=$(wc -c < "$recording")
head -c $((size - 5)) "$recording" > "$scratch/cut-in-line.rec"
expect 3 "^cut short (year " "$scratch/cut-in-line.rec"
sed '1s/.*/kelvoran recording 2/' "$recording" > "$scratch/newer.rec"
expect 2 "a recording of version 2; this game reads version 1" "$scratch/newer.rec"
head -c 100 /dev/urandom > "$scratch/noise.rec"
expect 2 "not a recording of this game" "$scratch/noise.rec"
echo "verify_cli: passed"
