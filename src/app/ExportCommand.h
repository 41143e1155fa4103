#pragma once
// `kerbstone export SCENE.json --out FILE`: every mesh a scene draws, with its materials, as one file.
//
//   kerbstone export SCENE.json --out FILE [--assets DIR]   (.glb, .gltf or .obj)
//
// The scene is taken after its first frame (lofted roads built, start and finish placed). argv[0] is "export".
// Returns the process exit code: 0 after one summary line on stdout, or non-zero after one line on stderr.
int runExportCommand(int argc, char** argv);
