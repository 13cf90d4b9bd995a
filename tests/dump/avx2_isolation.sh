#!/usr/bin/env bash
# Fails when an object file of the program has a function compiled for AVX2
# (an instruction of the VEX encoding, or one of BMI1's, which the AVX2
# renderer is compiled for too) under a global or weak symbol, other
# than the AVX2 renderer's own entry point: the linker could keep that copy
# of a shared function for every caller, and a processor without AVX2 would
# then stop at it. Some function compiled for AVX2 must be found (the entry
# point, or in a build without inlining the AVX2 marks), or the check sees
# nothing.
# Takes the object files as one argument, separated by ';'.
set -euo pipefail
IFS=';' read -ra objects <<<"$1"
entries='^_Z15RenderLinesAvx2'
status=0
found=""
for object in "${objects[@]}"; do
  shared=$(nm --defined-only "$object" | awk '$2 ~ /^[TWV]$/ {print $3}')
  vex=$(objdump -d -w --no-show-raw-insn "$object" | awk '
    /^[0-9a-f]+ <.*>:$/ {name = substr($2, 2, length($2) - 3)}
    /\tv[a-z0-9]+ .*%[xy]mm|\t(andn|bextr|blsi|blsmsk|blsr) / {print name}' | sort -u)
  for function in $vex; do
    found+=" $function"
    if [[ ! $function =~ $entries ]] && grep -qxF "$function" <<<"$shared"; then
      echo "$object: $function is shared and compiled for AVX2 or BMI1" >&2
      status=1
    fi
  done
done
if [[ -z $found ]]; then
  echo "no function compiled for AVX2 or BMI1 in any object" >&2
  status=1
fi
exit $status
