// The physical propagation model behind the path-loss tables: basic transmission loss between two
// isotropic antennas over a smooth spherical earth of 4/3 effective radius, average ground.
// Distances along the ground are in kilometres, heights above the ground in metres, frequencies
// in MHz; every loss is in dB.
#pragma once

namespace pathloss {

// Earth, atmosphere and ground shared by every curve.
inline constexpr double earth_radius_km = 6371.0;
inline constexpr double effective_radius_km = earth_radius_km * 4.0 / 3.0;
inline constexpr double ground_permittivity = 15.0;   // relative, average ground
inline constexpr double ground_conductivity = 0.005;  // S/m, average ground
// Troposcatter takes the atmosphere of the aeronautical curves: a surface refractivity of 341
// N-units (against the 301 of the 4/3 earth) and the effective earth of that refractivity, over
// which the scatter angle is measured.
inline constexpr double scatter_refractivity = 341.0;  // N-units
inline constexpr double scatter_radius_km = 9257.0;

// One radio link: the reference frequency and the two antenna heights.
struct Link {
  double freq_mhz;
  double h1_m;
  double h2_m;
};

// Free-space loss at a straight-line distance: 32.45 + 20 log f + 20 log d.
double free_space_loss_db(double freq_mhz, double distance_km);

// Distance to the radio horizon of both antennas together (km).
double horizon_distance_km(const Link& link);

// Loss in excess of free space of the direct ray plus the ground-reflected ray (0 where the
// lobes come closer than the last lobe maximum, and never negative). Line of sight only.
double two_ray_excess_db(const Link& link, double d_km);

// Smooth-earth diffraction loss in excess of free space: the first term of the residue series
// beyond the horizon, its interpolation towards full Fresnel clearance before it.
double diffraction_excess_db(const Link& link, double d_km);

// Median troposcatter basic transmission loss: the attenuation function of the scatter angle times
// distance, the frequency term and each terminal's frequency-gain function (NBS TN 101 forms).
double troposcatter_loss_db(const Link& link, double d_km);

// Direct-path length between the antennas over the effective earth (km).
double direct_path_km(const Link& link, double d_km);

// The combined basic transmission loss at ground distance d_km.
double basic_transmission_loss_db(const Link& link, double d_km);

}  // namespace pathloss
