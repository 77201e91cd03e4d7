#pragma once
// The window's own icon, drawn in code so that the program needs no picture file for it.

class QIcon;

// 32 x 32: one dot tile, an ivory face on a green back with a red dot in a blue ring.
QIcon windowIcon32();
