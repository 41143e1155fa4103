#!/usr/bin/env bash
# The road export (kerbstone spline loft) and the whole-track export (kerbstone export) of every scene, as .glb
# and .gltf, through the Khronos glTF validator: passes only with 0 errors and 0 warnings in every file.
# Usage: validate_exports.sh KERBSTONE   (the validator is installed by tools/gltf/install when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
kerbstone="$1"
if ! "$root/tools/gltf/install" >/tmp/kb-gltf-install.$$ 2>&1; then
  cat /tmp/kb-gltf-install.$$
  rm -f /tmp/kb-gltf-install.$$
  echo "FAILED: the glTF validator (npm gltf-validator) cannot be installed, so the exports are not validated"
  exit 1
fi
rm -f /tmp/kb-gltf-install.$$
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# One export per line: "kind|scene|extension" (paths may hold spaces); two at a time.
jobs="$out/jobs"
for scene in "$root"/assets/scenes/*.json; do
  for ext in glb gltf; do
    echo "export|$scene|$ext" >>"$jobs"
    if grep -q '"SplineFormer"' "$scene"; then echo "loft|$scene|$ext" >>"$jobs"; fi
  done
done
run() {
  local kind scene ext name
  IFS='|' read -r kind scene ext <<<"$1"
  name="$(basename "$scene" .json)"
  if [ "$kind" = export ]; then
    "$KERBSTONE" export "$scene" --out "$OUT/$name.$ext" >/dev/null
  else
    "$KERBSTONE" spline loft "$scene" --out "$OUT/${name}_road.$ext"
  fi || { echo "FAILED: kerbstone $kind $scene ($ext)"; return 1; }
}
export -f run
export KERBSTONE="$kerbstone" OUT="$out"
xargs -d '\n' -n 1 -P 2 bash -c 'run "$1"' _ <"$jobs"

files=("$out"/*.glb "$out"/*.gltf)
echo "validating ${#files[@]} files"
if node "$root/tools/gltf/validate.cjs" "${files[@]}"; then
  echo "${#files[@]} passed, 0 failed"
else
  echo "FAILED: a file has validator errors or warnings (above)"
  exit 1
fi
