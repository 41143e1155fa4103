#pragma once
// `kerbstone spline ...`: the Curvewright tools without a window.
//
//   kerbstone spline loft SCENE.json [--object NAME] [--group N] --out FILE   (.gltf, .glb or .obj)
//   kerbstone spline sample SCENE.json [--object NAME] --points N
//   kerbstone spline waypoints SCENE.json [--object NAME]
//
// argv[0] is "spline". Returns the process exit code: 0, or non-zero after one line on stderr.
int runSplineCommand(int argc, char** argv);
