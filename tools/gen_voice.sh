#!/usr/bin/env bash
# Generates the syllable recordings of the spoken amounts (tendered cash and change), compiled
# into the program as resources: each name in a female form and, with the prefix "M", a male
# form, in Mandarin with espeak-ng.
#
#   tools/gen_voice.sh FOLDER   writes every file into FOLDER
#   tools/gen_voice.sh --list   prints the file names, one a line (the build reads them)
#
# An amount is spoken by joining recordings end to end, so each is trimmed of the silence
# espeak-ng puts around it. All share one format (mono, 16-bit, 22050 Hz) so that the program
# can join their samples without converting.
set -euo pipefail

# name and the pinyin spoken, with tone numbers (pinyin: the voice reads it exactly).
syllables=(
    "ONE|yi1" "TWO|er4" "THREE|san1" "FOUR|si4" "FIVE|wu3"
    "SIX|liu4" "SEVEN|qi1" "EIGHT|ba1" "NINE|jiu3" "LING|ling2"
    "SHI|shi2" "BAI|bai3" "QIAN|qian1" "WAN|wan4" "YI|yi4"
    "YUAN|yuan2" "JIAO|jiao3" "FEN|fen1" "ZHEN|zheng3" "FU|fu4"
    "SN|shou1 nin2" "ZN|zhao3 nin2" "ZL|zhao3 ling2"
    "QFK|qing3 fu4 kuan3" "QSD|qing3 shao1 deng3" "XX|xie4 xie4"
    "WNFW|wei4 nin2 fu2 wu4" "ZTFW|zan4 ting2 fu2 wu4"
)

if [ "${1:-}" = "--list" ]; then
    for s in "${syllables[@]}"; do
        echo "${s%%|*}.wav"
        echo "M${s%%|*}.wav"
    done
    exit 0
fi

out=${1:?usage: gen_voice.sh FOLDER | --list}

for tool in espeak-ng sox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "gen_voice.sh: $tool is not installed; scripts/install-deps installs it" >&2
        exit 1
    fi
done
rate=22050

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# say FILE VOICE PINYIN: FILE.wav in the work folder, silence trimmed at both ends.
say() {
    espeak-ng -v "$2" -s 160 -w "$work/raw.wav" "$3"
    sox "$work/raw.wav" -r "$rate" -c 1 -b 16 -e signed-integer "$work/$1.wav" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
    if [ ! -s "$work/$1.wav" ]; then
        echo "gen_voice.sh: no sound for $1" >&2
        exit 1
    fi
}

for s in "${syllables[@]}"; do
    name=${s%%|*}
    say "$name" "cmn-latn-pinyin+f3" "${s#*|}"
    say "M$name" "cmn-latn-pinyin+m3" "${s#*|}"
done

mkdir -p "$out"
for s in "${syllables[@]}"; do
    name=${s%%|*}
    mv -f "$work/$name.wav" "$work/M$name.wav" "$out/"
done
