#pragma once
// The window: its options read here, the window itself loaded as a module (window/), so
// that the headless modes start without Qt.
//
//   mahjong-replay [--hand N [--turn T] | --line L] [--tiles DIR] [--no-settings]
//                  [--follow] [--] [LOG]

// The command line of the window (argv[1] any word but a headless mode's, or none); its
// exit status, 2 for bad arguments.
int windowCommand(int argc, char** argv);
