#pragma once
// Statistics across games: how each seat plays over many logs. The sums the figures are
// made of are kept exact (counts, integer sums and sums of squares), so that sums of parts
// read on many machines add up to the sums of one run, and every figure, interval and
// output byte follows from them alone. Plain C++: the headless --stats and the window's
// Statistics dock read it.
//
// sums.h: the exact sums and the folding of one log's results into them;
// figures.h: rates, means, intervals and comparisons; output.h: the outputs;
// partial.h: the sums as text that merges.

#include "stats/figures.h"
#include "stats/output.h"
#include "stats/partial.h"
#include "stats/sums.h"
