#!/usr/bin/env bash
# The exports as other tools read them:
# - the road export (kerbstone spline loft) and the whole-track export (kerbstone export) of every scene, as
#   .glb and .gltf, and every combination of the export's options on one small scene;
# - every glTF file through the Khronos glTF validator: 0 errors and 0 warnings;
# - every track export read by glTF-Transform, which must count what the command printed (nodes, drawing nodes,
#   meshes, triangles, materials, textures, lines, lights, cameras) and the node kinds the file's JSON holds,
#   and must find no accessor repeating another's data;
# - nothing on stderr from any of these commands, and three exports of a level in a row byte-identical;
# - the figures docs/exports.md gives (tools/gltf/export_figures --check).
# Usage: validate_exports.sh KERBSTONE   (the readers are installed by tools/gltf/install when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
kerbstone="$1"
if ! "$root/tools/gltf/install" >/tmp/kb-gltf-install.$$ 2>&1; then
  cat /tmp/kb-gltf-install.$$
  rm -f /tmp/kb-gltf-install.$$
  echo "FAILED: the glTF readers (npm gltf-validator, glTF-Transform) cannot be installed, so the exports are not checked"
  exit 1
fi
rm -f /tmp/kb-gltf-install.$$
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# One command per line: "name|scene|kind|extension|options" (paths may hold spaces); two at a time.
jobs="$out/jobs"
for scene in "$root"/assets/scenes/*.json; do
  name="$(basename "$scene" .json)"
  for ext in glb gltf; do
    echo "$name|$scene|export|$ext|" >>"$jobs"
    if grep -q '"SplineFormer"' "$scene"; then echo "${name}_road|$scene|loft|$ext|" >>"$jobs"; fi
  done
done
small="$root/assets/scenes/kart_race.json"
k=0
for ext in glb gltf; do
  for size in "" "--external" "--quantize" "--external --quantize"; do
    for parts in "" "--no-colliders" "--no-curves" "--no-colliders --no-curves"; do
      echo "matrix$k|$small|export|$ext|$size $parts" >>"$jobs"
      k=$((k + 1))
    done
  done
done
for parts in "" "--no-colliders --no-curves"; do
  echo "matrix$k|$small|export|obj|$parts" >>"$jobs"
  k=$((k + 1))
done

run() {
  local name scene kind ext options
  IFS='|' read -r name scene kind ext options <<<"$1"
  local args=(export "$scene")
  [ "$kind" = loft ] && args=(spline loft "$scene")
  # shellcheck disable=SC2086  # the options are words
  if ! "$KERBSTONE" "${args[@]}" --out "$OUT/$name.$ext" $options >"$OUT/$name.out" 2>"$OUT/$name.err"; then
    echo "FAILED: kerbstone ${args[*]} --out $name.$ext $options"
    cat "$OUT/$name.err"
    return 1
  fi
  if [ -s "$OUT/$name.err" ]; then
    echo "FAILED: kerbstone ${args[*]} --out $name.$ext $options wrote to stderr:"
    cat "$OUT/$name.err"
    return 1
  fi
}
export -f run
export KERBSTONE="$kerbstone" OUT="$out"
xargs -d '\n' -n 1 -P 2 bash -c 'run "$1"' _ <"$jobs"

files=("$out"/*.glb "$out"/*.gltf)
echo "validating ${#files[@]} files"
if ! node "$root/tools/gltf/validate.cjs" "${files[@]}" >"$out/validator.txt"; then
  grep -v ": 0 errors, 0 warnings" "$out/validator.txt"
  echo "FAILED: a file has validator errors or warnings (above)"
  exit 1
fi

# glTF-Transform against the printed line, for every track export (a loft prints the same line).
node "$root/tools/gltf/inspect.mjs" "${files[@]}" >"$out/inspect.txt"
python3 - "$out" <<'PY'
import json, re, sys, os
out = sys.argv[1]
bad = 0
for line in open(os.path.join(out, "inspect.txt")):
    r = json.loads(line)
    name = os.path.splitext(os.path.basename(r["file"]))[0]
    printed = open(os.path.join(out, name + ".out")).read()
    m = re.search(r": (\d+) nodes? \((\d+) drawing\), (\d+) mesh(?:es)?, (\d+) triangles?, (\d+) materials?, "
                  r"(\d+) textures?", printed)
    said = dict(zip(["nodes", "drawing", "meshes", "triangles", "materials", "textures"], map(int, m.groups()))) if m else {}
    for key in ["lines", "lights", "cameras"]:
        k = re.search(r"(\d+) " + key.rstrip("s") + r"s?\b", printed)
        said[key] = int(k.group(1)) if k else 0
    read = {k: r.get(k) for k in said}
    if r["repeatedAccessors"]:
        print("FAILED: %s: %d accessors repeat the data of another" % (r["file"], r["repeatedAccessors"]))
        bad += 1
    if not m or read != said or r["kinds"] != r["raw"]["kinds"] or r["nodes"] != r["raw"]["nodes"]:
        print("FAILED: %s: printed %s, glTF-Transform read %s (kinds %s, in the JSON %s)"
              % (r["file"], said, read, r["kinds"], r["raw"]["kinds"]))
        bad += 1
sys.exit(1 if bad else 0)
PY

# The same export three times: the same bytes.
for i in 1 2; do "$kerbstone" export "$root/assets/scenes/level_12.json" --out "$out/again$i.glb" >/dev/null; done
cmp "$out/level_12.glb" "$out/again1.glb" && cmp "$out/level_12.glb" "$out/again2.glb" ||
  { echo "FAILED: three exports of level_12 differ"; exit 1; }
# docs/exports.md's figures are those of a fresh export.
"$root/tools/gltf/export_figures" "$kerbstone" --check
echo "${#files[@]} passed, 0 failed"
