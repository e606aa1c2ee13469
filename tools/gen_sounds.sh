#!/usr/bin/env bash
# Generates the WAV files of the program's sound/ folder: the spoken time of day and the
# schedule-reminder chime, in Mandarin with espeak-ng's male voice.
#
#   tools/gen_sounds.sh FOLDER   writes every file into FOLDER
#   tools/gen_sounds.sh --list   prints the file names, one a line (the build reads them)
#
# The time is spoken by playing files one after the other (TIMENOW pm t2 POINT 0 5 min is
# "现在时刻 下午 两 点 零 五 分"), so each recording is trimmed of the silence espeak-ng puts
# around it. The number files serve both as hours and as minutes: 0.wav is the hour "零" and the
# tens of 14:05, 10.wav the hour "十" and the tens of 9:10.
set -euo pipefail

# file name (without .wav) and the pinyin spoken, with tone numbers. Pinyin rather than
# characters: the voice reads it exactly, where its character dictionary guesses.
sounds=(
    "TIMENOW|xian4 zai4 shi2 ke4"
    "t0|ling2 chen2"
    "am|shang4 wu3"
    "pm|xia4 wu3"
    "em|wan3 shang4"
    "t2|liang3"
    "POINT|dian3"
    "min|fen1"
    "0|ling2" "1|yi1" "2|er4" "3|san1" "4|si4" "5|wu3" "6|liu4" "7|qi1" "8|ba1" "9|jiu3"
    "10|shi2" "11|shi2 yi1" "12|shi2 er4"
    "20|er4 shi2" "30|san1 shi2" "40|si4 shi2" "50|wu3 shi2"
)
reminder="nin2 you3 xin1 de5 ri4 cheng2 ti2 xing3"

if [ "${1:-}" = "--list" ]; then
    for s in "${sounds[@]}"; do
        echo "${s%%|*}.wav"
    done
    echo "msg.wav"
    exit 0
fi

out=${1:?usage: gen_sounds.sh FOLDER | --list}

for tool in espeak-ng sox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "gen_sounds.sh: $tool is not installed; scripts/install-deps installs it" >&2
        exit 1
    fi
done
# The Mandarin voice that reads pinyin, male variant 3.
voice="cmn-latn-pinyin+m3"
rate=22050

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# say NAME PINYIN: NAME.wav in the work folder, mono 16-bit PCM, silence trimmed at both ends.
say() {
    espeak-ng -v "$voice" -s 150 -w "$work/raw.wav" "$2"
    sox "$work/raw.wav" -r "$rate" -c 1 -b 16 -e signed-integer "$work/$1.wav" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
    if [ ! -s "$work/$1.wav" ]; then
        echo "gen_sounds.sh: no sound for $1" >&2
        exit 1
    fi
}

for s in "${sounds[@]}"; do
    say "${s%%|*}" "${s#*|}"
done

# The reminder: a two-note chime, a breath, then the words.
say reminder "$reminder"
sox -n -r "$rate" -c 1 -b 16 -e signed-integer "$work/chime.wav" \
    synth 0.18 sine 880 fade 0 0.18 0.12 : synth 0.45 sine 660 fade 0 0.45 0.35 : \
    synth 0.2 sine 0 vol 0
sox "$work/chime.wav" "$work/reminder.wav" "$work/msg.wav"

mkdir -p "$out"
for s in "${sounds[@]}"; do
    mv -f "$work/${s%%|*}.wav" "$out/"
done
mv -f "$work/msg.wav" "$out/"
