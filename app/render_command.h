#pragma once
// The --render mode: one frame of a position, painted offscreen and written as a PNG.

// argv[1] is "--render"; returns the exit status.
int renderCommand(int argc, char** argv);
