#!/usr/bin/env bash
# Runs the program under qemu-user as an x86-64 with AVX2 but without BMI1,
# where the AVX2 text renderer, which is compiled for BMI1 too, would stop
# at its first BMI1 instruction: the program must take the other renderer,
# and its dump of the example with -t be the one beside it.
#
#   avx2_without_bmi1.sh QEMU CPU_FEATURES TARNWICK SOURCE_DIR
set -euo pipefail
qemu=$1 features=$2 tarnwick=$3 source=$4
# A processor of the AVX2 generation, less BMI1 and the features the
# emulator does not have.
cpu=Haswell,-bmi1,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm
reported=$("$qemu" -cpu "$cpu" "$features")
if [[ $reported != "avx yes, avx2 yes, bmi no" ]]; then
  echo "the emulated processor reports: $reported" >&2
  exit 1
fi
cd "$source"
"$qemu" -cpu "$cpu" "$tarnwick" -t examples/sample.pkt | cmp - examples/sample.txt
