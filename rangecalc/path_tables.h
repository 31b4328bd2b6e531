// The path-loss records of the three bands: one 30-digit record per pair of antenna heights.
#pragma once

namespace rangecalc {

// The record of height pair (upper, lower), 1 <= lower <= upper <= 15, in band 'V', 'U' or 'L':
// ten three-digit fields, loss 1, range 1, ..., loss 5, range 5 (dB and nautical miles).
const char* path_record(char band, int upper, int lower);

}  // namespace rangecalc
