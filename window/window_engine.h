#pragma once
// The window's replay, for the handlers that have no other way to it.
//
// This is the program's only process-wide pointer. The form sets it when it is made
// (MyForm's constructor), to the Subject it shows, which outlives the window; the
// window's handlers (the form, its docks and exports) read it. Nothing in the engine
// rooms or the headless modes reads it: they are given their Subject.

class Subject;

namespace morvane {
extern Subject* morvane;
}  // namespace morvane
