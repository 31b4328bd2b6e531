// The four dialogs of the operating parameters: frequency within the band, transmitter power and
// receiver sensitivity in the units chosen at the introduction (the other unit derived), antenna
// gains with the coaxial line losses, and the two antenna heights from the height menu.
#pragma once

#include "rangecalc/state.h"

namespace rangecalc {

// Asks for `op_freq_mhz` until it lies within the loaded band's limits.
void enter_frequency(Calculator& c);

// Asks the transmitter power, then the receiver sensitivity, each in watts / microvolts when
// `units_choice` is "Y", else in dBm; derives the other unit of each.
void enter_power_and_sensitivity(Calculator& c);

// Asks both antenna gains and the coaxial line losses.
void enter_gains_and_losses(Calculator& c);

// Shows the height menu, takes both height numbers and selects their path-loss record.
void choose_antenna_heights(Calculator& c);

// The derived units, each rounded as the report shows it. Raise basrt::ArithmeticError when the
// value cannot be stored.
float dbm_from_watts(float watts);
float watts_from_dbm(float dbm);
float dbm_from_microvolts(float microvolts);
float microvolts_from_dbm(float dbm);

}  // namespace rangecalc
