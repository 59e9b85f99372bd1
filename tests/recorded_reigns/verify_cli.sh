#!/bin/sh
# kelvoran --verify on copies of a recording of the suite with a fault
# planted in each: a changed season's draws (a divergence named by its
# season, exit 1), the end cut off or a line cut (exit 3), a newer version and a file
# that is no recording (refused, exit 2), a folder lacking the data files
# (the missing file named, exit 1); the recording itself exits 0.
#   verify_cli.sh KELVORAN DATA_DIR RECORDING   (absolute paths)
set -u
game=$1 recording=$3
cd "$2" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect() {  # CODE PATTERN FILE [OPTION...]
    want=$1 pattern=$2 file=$3
    shift 3
    out=$("$game" "$@" --verify "$file" 2>&1)
    code=$?
    [ "$code" -eq "$want" ] || fail "$file $*: exit $code, not $want: $out"
    printf '%s\n' "$out" | grep -q -- "$pattern" || fail "$file $*: \"$out\" lacks \"$pattern\""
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
sed '1s/.*/kelvoran recording 3/' "$recording" > "$scratch/newer.rec"
expect 2 "a recording of version 3; this game reads versions 1 to 2" "$scratch/newer.rec"
head -c 100 /dev/urandom > "$scratch/noise.rec"
expect 2 "not a recording of this game" "$scratch/noise.rec"
# Bytes of the recording quoted in a message reach the terminal escaped:
# a data name that is an OSC sequence and a screen erase, an unknown entry.
esc=$(printf '\033')
printf 'kelvoran recording 1\nedition ru\nseed 5\ndata %%1B]0;owned%%07%%1B[2J 0000000000000000\n' > "$scratch/osc.rec"
expect 1 '^diverges: .*\\x1b\]0;owned\\x07\\x1b\[2J' "$scratch/osc.rec"
printf 'kelvoran recording 1\nedition ru\nseed 5\n\033[2J\033]52;c;aGk=\007 x\n' > "$scratch/entry.rec"
expect 2 'an unknown entry "\\x1b\[2J' "$scratch/entry.rec"
for f in osc entry; do
    "$game" --verify "$scratch/$f.rec" 2>&1 | grep -q "$esc" && fail "$f.rec: an escape byte reached the terminal"
done
# Verified in a folder without the game's data: the first file the reign
# read is said to be missing, not to differ.
mkdir "$scratch/empty"
(cd "$scratch/empty" && expect 1 "^diverges: before the first season: the data file kelvoran.asc is missing" "$recording") || exit 1
# A data folder that is not there is named, not a run-time error.
expect 2 "^kelvoran: --data $scratch/none: no such folder" "$recording" --data "$scratch/none"
echo "verify_cli: passed"
