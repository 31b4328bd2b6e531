// The propagation model: free space, two-ray interference over a spherical earth, smooth-earth
// diffraction and troposcatter, and the way the three regions are joined. Internally the ray
// geometry works in metres; the diffraction and scatter formulas take their own textbook units
// (d in km, h in m, f in MHz, earth radius in km) so that their constants stay literal.
#include "tools/pathloss/propagation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace pathloss {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double speed_of_light = 299792458.0;

double wavelength_m(double freq_mhz) {
  return speed_of_light / (freq_mhz * 1e6);
}

// Where the ground reflection (or the point of least clearance) lies on a sphere of radius a_m:
// the root of the reflection cubic in trigonometric form, d1 measured from antenna 1.
struct GroundPoint {
  double d1_m;
  double d2_m;
};

GroundPoint reflection_point(double h1_m, double h2_m, double d_m, double a_m) {
  const double c = (h1_m - h2_m) / (h1_m + h2_m);
  const double m = d_m * d_m / (4.0 * a_m * (h1_m + h2_m));
  const double arg = std::clamp(1.5 * c * std::sqrt(3.0 * m / std::pow(m + 1.0, 3.0)), -1.0, 1.0);
  const double b =
      2.0 * std::sqrt((m + 1.0) / (3.0 * m)) * std::cos(pi / 3.0 + std::acos(arg) / 3.0);
  const double d1 = d_m / 2.0 * (1.0 + b);
  return {d1, d_m - d1};
}

// Fresnel reflection coefficient of average ground, vertical polarisation, at grazing angle psi.
std::complex<double> ground_reflection(double freq_mhz, double psi) {
  const std::complex<double> eps(ground_permittivity,
                                 -60.0 * wavelength_m(freq_mhz) * ground_conductivity);
  const double s = std::sin(psi);
  const double c = std::cos(psi);
  const std::complex<double> root = std::sqrt(eps - c * c);
  return (eps * s - root) / (eps * s + root);
}

// Phase of the reflection coefficient taken in (-2 pi, 0], so that it runs continuously from
// -pi at grazing incidence.
double reflection_phase(std::complex<double> r) {
  double phase = std::arg(r);
  if (phase > 0.0) phase -= 2.0 * pi;
  return phase;
}

// Normalised surface admittance K of average ground for vertical polarisation.
double surface_admittance(double freq_mhz, double a_km) {
  const double x = 18000.0 * ground_conductivity / freq_mhz;
  const double eps = ground_permittivity;
  const double k_h = 0.36 * std::cbrt(1.0 / (a_km * freq_mhz)) *
                     std::pow((eps - 1.0) * (eps - 1.0) + x * x, -0.25);
  return k_h * std::sqrt(eps * eps + x * x);
}

// Distance term of the first residue: field relative to free space (dB) at normalised distance x.
double distance_term_db(double x) {
  if (x >= 1.6) return 11.0 + 10.0 * std::log10(x) - 17.6 * x;
  return -20.0 * std::log10(x) - 5.6488 * std::pow(x, 1.425);
}

// Height-gain term (dB) at normalised height y, never below 2 + 20 log K.
double height_gain_db(double y, double beta, double k) {
  const double b = beta * y;
  double g = 0.0;
  if (b > 2.0) {
    g = 17.6 * std::sqrt(b - 1.1) - 5.0 * std::log10(b - 1.1) - 8.0;
  } else {
    g = 20.0 * std::log10(b + 0.1 * b * b * b);
  }
  return std::max(g, 2.0 + 20.0 * std::log10(k));
}

// First term of the residue series over a sphere of radius a_km: loss in excess of free space.
double first_term_excess_db(const Link& link, double d_km, double a_km) {
  const double f = link.freq_mhz;
  const double k = surface_admittance(f, a_km);
  const double k2 = k * k;
  const double beta = (1.0 + 1.6 * k2 + 0.67 * k2 * k2) / (1.0 + 4.5 * k2 + 1.53 * k2 * k2);
  const double x = 2.188 * beta * std::cbrt(f) * std::pow(a_km, -2.0 / 3.0) * d_km;
  const double y_scale = 9.575e-3 * beta * std::pow(f, 2.0 / 3.0) * std::cbrt(1.0 / a_km);
  const double field_db = distance_term_db(x) + height_gain_db(y_scale * link.h1_m, beta, k) +
                          height_gain_db(y_scale * link.h2_m, beta, k);
  return -field_db;
}

// Attenuation function F(theta d) of the scatter loss, theta d in radian-metres (NBS TN 101's
// curve for the reference atmosphere N_s = 301, in three pieces).
double scatter_attenuation_db(double theta_d) {
  if (theta_d <= 10e3) return 133.4 + 0.332e-3 * theta_d - 4.343 * std::log(theta_d);
  if (theta_d <= 70e3) return 104.6 + 0.212e-3 * theta_d - 1.086 * std::log(theta_d);
  return 71.8 + 0.157e-3 * theta_d + 2.171 * std::log(theta_d);
}

// One terminal's frequency-gain function H_0(r) at scattering efficiency eta (1..5): the loss of
// scattered power at an antenna low in wavelengths, whose ground reflection cancels the wave
// arriving a small angle above the horizon. r = 2 k h theta.
double frequency_gain_db(double r, double eta) {
  constexpr double a[] = {25.0, 80.0, 177.0, 395.0, 705.0};
  constexpr double b[] = {24.0, 45.0, 68.0, 80.0, 105.0};
  const double x = 1.0 / (r * r);
  const auto term = [&](std::size_t i) { return 4.343 * std::log((a[i] * x + b[i]) * x + 1.0); };
  const double e = std::clamp(eta, 1.0, 5.0);
  const std::size_t i = std::min<std::size_t>(3, static_cast<std::size_t>(e) - 1);
  const double q = e - static_cast<double>(i + 1);
  return (1.0 - q) * term(i) + q * term(i + 1);
}

}  // namespace

double free_space_loss_db(double freq_mhz, double distance_km) {
  return 32.45 + 20.0 * std::log10(freq_mhz) + 20.0 * std::log10(distance_km);
}

double horizon_distance_km(const Link& link) {
  const double a_m = effective_radius_km * 1000.0;
  return (std::sqrt(2.0 * a_m * link.h1_m) + std::sqrt(2.0 * a_m * link.h2_m)) / 1000.0;
}

double direct_path_km(const Link& link, double d_km) {
  const double a = effective_radius_km * 1000.0;
  const double r1 = a + link.h1_m;
  const double r2 = a + link.h2_m;
  const double s = std::sin(d_km * 1000.0 / (2.0 * a));
  const double dh = link.h1_m - link.h2_m;
  return std::sqrt(dh * dh + 4.0 * r1 * r2 * s * s) / 1000.0;
}

double two_ray_excess_db(const Link& link, double d_km) {
  const double a = effective_radius_km * 1000.0;
  const double d = d_km * 1000.0;
  const GroundPoint p = reflection_point(link.h1_m, link.h2_m, d, a);
  const double h1e = link.h1_m - p.d1_m * p.d1_m / (2.0 * a);
  const double h2e = link.h2_m - p.d2_m * p.d2_m / (2.0 * a);
  if (h1e <= 0.0 || h2e <= 0.0) return 0.0;
  const double direct = std::hypot(d, h1e - h2e);
  const double reflected = std::hypot(d, h1e + h2e);
  const double path_difference = 4.0 * h1e * h2e / (direct + reflected);
  const double tan_psi = (h1e + h2e) / d;
  const double divergence = 1.0 / std::sqrt(1.0 + 2.0 * p.d1_m * p.d2_m / (a * d * tan_psi));
  const std::complex<double> r = ground_reflection(link.freq_mhz, std::atan(tan_psi));
  const double lag = 2.0 * pi * path_difference / wavelength_m(link.freq_mhz);
  // Closer than the last lobe maximum the lobes are narrow and shift with frequency and height:
  // the table takes their envelope, limited to free space.
  if (lag >= 2.0 * pi + reflection_phase(r)) return 0.0;
  const std::complex<double> ratio = divergence * (direct / reflected) * r * std::polar(1.0, -lag);
  return std::max(0.0, -20.0 * std::log10(std::abs(1.0 + ratio)));
}

double diffraction_excess_db(const Link& link, double d_km) {
  const double d_los_km = horizon_distance_km(link);
  if (d_km >= d_los_km) return first_term_excess_db(link, d_km, effective_radius_km);
  const double a = effective_radius_km * 1000.0;
  const double d = d_km * 1000.0;
  const GroundPoint p = reflection_point(link.h1_m, link.h2_m, d, a);
  const double clearance = ((link.h1_m - p.d1_m * p.d1_m / (2.0 * a)) * p.d2_m +
                            (link.h2_m - p.d2_m * p.d2_m / (2.0 * a)) * p.d1_m) /
                           d;
  const double required = 0.552 * std::sqrt(p.d1_m * p.d2_m * wavelength_m(link.freq_mhz) / d);
  if (clearance > required) return 0.0;
  // The radius that would put this path just at the horizon, and the loss found there.
  const double root_sum = std::sqrt(link.h1_m) + std::sqrt(link.h2_m);
  const double a_em_km = 0.5 * (d / root_sum) * (d / root_sum) / 1000.0;
  const double at_horizon = first_term_excess_db(link, d_km, a_em_km);
  if (at_horizon < 0.0) return 0.0;
  return (1.0 - clearance / required) * at_horizon;
}

double troposcatter_loss_db(const Link& link, double d_km) {
  const double a = scatter_radius_km * 1000.0;
  const double d = d_km * 1000.0;
  // Horizon distances and the scatter angle over the scatter model's effective earth.
  double dl1 = std::sqrt(2.0 * a * link.h1_m);
  double dl2 = std::sqrt(2.0 * a * link.h2_m);
  const double theta = (d - dl1 - dl2) / a;
  if (theta <= 0.0) return std::numeric_limits<double>::infinity();
  const double wave_number = 2.0 * pi / wavelength_m(link.freq_mhz);
  const double r1 = 2.0 * wave_number * theta * link.h1_m;
  const double r2 = 2.0 * wave_number * theta * link.h2_m;
  // Height of the crossover of the two horizon rays above the earth, and the scattering
  // efficiency of the atmosphere there.
  double ratio = link.h1_m / link.h2_m;
  if (dl1 < dl2) {
    std::swap(dl1, dl2);
    ratio = 1.0 / ratio;
  }
  const double ad = dl1 - dl2;
  const double ns = scatter_refractivity;
  const double z0 = (d - ad) * (d + ad) * theta * 0.25 / d;
  const double etq = (5.67e-6 * ns - 2.32e-3) * ns + 0.031;
  const double eta =
      (etq * std::exp(-std::pow(std::min(1.7, z0 / 8e3), 6.0)) + 1.0) * z0 / 1.7556e3;
  const double eta_1 = std::max(eta, 1.0);
  double h0 = 0.5 * (frequency_gain_db(r1, eta_1) + frequency_gain_db(r2, eta_1));
  // Unequal paths to the crossover.
  const double ss = std::max(0.1, (d - ad) / (d + ad));
  const double q = std::clamp(ratio / ss, 0.1, 10.0);
  h0 += std::min(h0, (1.38 - std::log(eta_1)) * std::log(ss) * std::log(q) * 0.49);
  h0 = std::max(h0, 0.0);
  if (eta < 1.0) {
    const double s2 = std::sqrt(2.0);
    const double low = 4.343 * std::log(std::pow((1.0 + s2 / r1) * (1.0 + s2 / r2), 2.0) *
                                        (r1 + r2) / (r1 + r2 + 2.0 * s2));
    h0 = eta * h0 + (1.0 - eta) * low;
  }
  const double excess = scatter_attenuation_db(theta * d) +
                        10.0 * std::log10(link.freq_mhz * std::pow(theta, 4.0)) -
                        0.1 * (ns - 301.0) * std::exp(-theta * d / 40e3) + h0;
  return free_space_loss_db(link.freq_mhz, d_km) + excess;
}

double basic_transmission_loss_db(const Link& link, double d_km) {
  double main_db = 0.0;
  if (d_km < horizon_distance_km(link)) {
    const double excess =
        std::max(two_ray_excess_db(link, d_km), diffraction_excess_db(link, d_km));
    main_db = free_space_loss_db(link.freq_mhz, direct_path_km(link, d_km)) + excess;
  } else {
    main_db = free_space_loss_db(link.freq_mhz, d_km) + diffraction_excess_db(link, d_km);
  }
  const double scatter_db = troposcatter_loss_db(link, d_km);
  // Diffracted and scattered fields are incoherent: their powers add. Just beyond its own horizon
  // the scatter form of high antennas falls towards free space as the angle vanishes; no wave
  // arrives stronger than in free space.
  const double total_db =
      -10.0 * std::log10(std::pow(10.0, -main_db / 10.0) + std::pow(10.0, -scatter_db / 10.0));
  return std::max(total_db, free_space_loss_db(link.freq_mhz, direct_path_km(link, d_km)));
}

}  // namespace pathloss
