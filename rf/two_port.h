// The matching network as a two-port: each kept section's chain (ABCD) matrix at one frequency,
// port 1 toward the source and port 2 toward the load, their cascade, and the S-parameters of the
// whole against a reference impedance.
//
// The sections are the dialog's own: the same units (MHz, pF, uH, inches, ohms), the same single
// 3.141593 for pi in the reactances and in the electrical lengths, an open stub as the tangent of
// its length plus 90 degrees, the transformer as an impedance ratio (resistance and reactance
// scale by it; a step down by its reciprocal stored as a single). What the dialog computes in
// stored singles step by step, the matrices hold in the formulas' extended precision (complex
// numbers over basrt::Ext, whose operations are those of the x86 build's complex long double on
// every platform), so the two agree to the digits the dialog prints, not to the last bit.
#pragma once

#include <optional>
#include <span>

#include "common/ext_complex.h"
#include "rf/section.h"

namespace rf {

using Complex = basrt::ExtComplex;

// V1 = A V2 + B I2, I1 = C V2 + D I2, with I2 flowing out of port 2 into the load.
struct ChainMatrix {
  Complex a{1};
  Complex b{0};
  Complex c{0};
  Complex d{1};
};

// The chain of `first` then `second`: port 2 of `first` joined to port 1 of `second`.
ChainMatrix operator*(const ChainMatrix& first, const ChainMatrix& second);

// The chain matrix of section `choice` (1 .. 13 of the section menu) with `values` at
// `freq_mhz`; nullopt where it has none: a short across the line (a shunt branch of no
// reactance, a shunt resistor of 0 ohms, a line of 0 ohms), an open in series (a series branch
// at its parallel resonance), a transformer of ratio 0, or a value that is not finite.
std::optional<ChainMatrix> section_chain(int choice, const SectionValues& values, float freq_mhz);

// The network of `kept` (the first next to the load) at `freq_mhz`, port 1 at the last section;
// nullopt when a section has no chain matrix there.
std::optional<ChainMatrix> network_chain(std::span<const KeptSection> kept, float freq_mhz);

// What port 1 presents with `load` on port 2: (A Z + B) / (C Z + D); not finite when the
// denominator is 0.
Complex input_impedance(const ChainMatrix& m, Complex load);

// S11, S21, S12, S22 against `z0_ohms` on both ports.
struct SParameters {
  Complex s11, s21, s12, s22;
};

// The S-parameters of `m` against `z0_ohms` (above 0); nullopt when they are not finite.
std::optional<SParameters> s_parameters(const ChainMatrix& m, basrt::Ext z0_ohms);

}  // namespace rf
