#pragma once
// `kerbstone edit SCENE.json`: the scene editor in a window.
//
//   kerbstone edit SCENE.json [--select NODE] [--input FILE] [--export-dir DIR] [--assets DIR]
//                             [--screenshot FILE.png --frames N [--frame-time S]]
//
// argv[0] is "edit". Returns the process exit code: 0, or non-zero after one line on stderr.
int runEditCommand(int argc, char** argv);
