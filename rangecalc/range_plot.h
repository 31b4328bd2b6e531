// The result as a graph: the path-loss curve of the chosen pair of heights with the free-space
// loss, the allowable path loss referred to the band's reference frequency as a level, and the
// range where they meet. Everything is drawn at the reference frequency, where the curve is
// stored and the range is read: the free-space loss there meets the adjusted budget at the
// free-space distance of the screen.
#pragma once

#include "common/devices/graph.h"
#include "rangecalc/state.h"

namespace rangecalc {

// The graph of the last result screen (c.result and the selected curve).
basrt::Graph range_graph(const Calculator& c);

// The free-space loss in dB at `distance_nmi` nautical miles and `freq_mhz`: 37 + 20 log f +
// 20 log d with d in statute miles, the loss the free-space distance is solved from.
double free_space_loss_db(double distance_nmi, double freq_mhz);

}  // namespace rangecalc
