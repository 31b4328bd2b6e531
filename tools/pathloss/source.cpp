// Builds every record (the model's fit, or the telling record where the pair has one) and writes
// them out as the rangecalc source file.
#include "tools/pathloss/source.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <sstream>
#include <thread>

#include "tools/pathloss/tables.h"

namespace pathloss {

namespace {

std::size_t pair_index(int upper, int lower) {
  return static_cast<std::size_t>(upper * (upper - 1) / 2 + (lower - 1));
}

// Curves and unconstrained fits of every pair, in table order; the pairs are independent, so
// they are shared out over the machine's cores.
struct FirstFit {
  std::optional<LossCurve> curve;
  FivePoints points{};
};

// Runs job(i) for every i below count, shared out over the machine's cores.
template <typename Job>
void for_each_index(std::size_t count, const Job& job) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) job(i);
  };
  const unsigned threads_wanted = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < threads_wanted && t < count; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
}

std::vector<FirstFit> first_fits(const std::vector<Link>& links) {
  std::vector<FirstFit> fits(links.size());
  for_each_index(links.size(), [&](std::size_t i) {
    fits[i].curve.emplace(links[i]);
    fits[i].points = fit_five_points(*fits[i].curve);
  });
  return fits;
}

// The bounds of a record at every whole dB of its span: no farther than the printed free-space
// distance, and at least as far as either pair with one antenna lower (the whole nautical mile
// above it even where that passes free space); at the check losses no farther than the same pair
// in the band below. Telling records are not model curves and bind nothing.
std::vector<RangeBound> range_bounds(const FivePoints& own, double freq_mhz,
                                     const std::vector<const RecordEntry*>& below,
                                     const RecordEntry* lower_band) {
  std::vector<RangeBound> bounds;
  for (int loss = own.loss_db[0]; loss <= own.loss_db[4]; ++loss) {
    RangeBound b{static_cast<double>(loss), 0.0, printed_free_space_nmi(freq_mhz, loss)};
    for (const RecordEntry* n : below) {
      if (n->telling || loss < n->model.loss_db[0] || loss > n->model.loss_db[4]) continue;
      b.min_nmi = std::max(b.min_nmi, interpolated_range(n->model, loss));
    }
    b.max_nmi = std::max(b.max_nmi, std::ceil(b.min_nmi));
    const bool check =
        std::find(check_losses_db.begin(), check_losses_db.end(), loss) != check_losses_db.end();
    if (check && lower_band != nullptr && !lower_band->telling) {
      b.firm_max_nmi = interpolated_range(lower_band->model, loss);
      b.max_nmi = std::min(b.max_nmi, b.firm_max_nmi);
    }
    bounds.push_back(b);
  }
  return bounds;
}

}  // namespace

std::vector<RecordEntry> build_records() {
  std::vector<RecordEntry> records;
  std::vector<Link> links;
  for (const Band& band : bands) {
    for (int upper = 1; upper <= height_count; ++upper) {
      for (int lower = 1; lower <= upper; ++lower) {
        const auto telling = telling_record(band.letter, upper, lower);
        records.push_back(
            {band.letter, upper, lower, telling.value_or(""), telling.has_value(), {}});
        links.push_back(Link{band.ref_freq_mhz, height_m(upper), height_m(lower)});
      }
    }
  }
  const std::vector<FirstFit> fits = first_fits(links);
  // Each record is held within the printed free-space distance and to its
  // neighbours made before it (range_bounds). A record needs only the pairs of its band whose
  // heights add up to less than its own, and its own pair in the band below: so stage s makes,
  // at once, the pairs of height sum s in band V, s - 1 in U and s - 2 in L.
  constexpr std::size_t per_band = 120;
  const auto refit = [&](std::size_t i) {
    RecordEntry& e = records[i];
    const std::size_t band_start = i - i % per_band;
    std::vector<const RecordEntry*> below;
    if (e.lower < e.upper) below.push_back(&records[band_start + pair_index(e.upper - 1, e.lower)]);
    if (e.lower > 1) below.push_back(&records[band_start + pair_index(e.upper, e.lower - 1)]);
    const RecordEntry* lower_band = band_start > 0 ? &records[i - per_band] : nullptr;
    const std::vector<RangeBound> bounds =
        range_bounds(fits[i].points, fits[i].curve->freq_mhz(), below, lower_band);
    std::vector<FivePoints> neighbours;
    for (const RecordEntry* n : below) {
      if (!n->telling) neighbours.push_back(n->model);
    }
    e.model = e.telling ? fits[i].points
                        : refit_within(*fits[i].curve, fits[i].points, bounds, neighbours);
    if (!e.telling) e.record = record_text(e.model);
  };
  for (int stage = 2; stage <= 2 * height_count + 2; ++stage) {
    std::vector<std::size_t> made_now;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const int band = static_cast<int>(i / per_band);
      if (records[i].upper + records[i].lower + band == stage) made_now.push_back(i);
    }
    for_each_index(made_now.size(), [&](std::size_t k) { refit(made_now[k]); });
  }
  return records;
}

std::string generated_source(const std::vector<RecordEntry>& records) {
  std::ostringstream out;
  out << "// GENERATED FILE: do not edit by hand. It is written by the pathloss_tables generator\n"
         "// (tools/pathloss/) from its propagation model, described in docs/path-loss-model.md.\n"
         "// Regenerate with: cmake --build --preset default --target regenerate_path_tables\n"
         "// The test pathloss_tables_current fails whenever this file and its generator "
         "disagree.\n"
         "//\n"
         "// The path-loss records of the three bands, one per height pair with lower <= upper, "
         "in\n"
         "// rows by upper height: loss 1, range 1, ..., loss 5, range 5 (dB, nautical miles).\n"
         "#include \"rangecalc/path_tables.h\"\n"
         "\n"
         "namespace rangecalc {\n"
         "namespace {\n";
  for (const Band& band : bands) {
    out << "\n// Band " << band.letter << ", reference frequency " << band.ref_freq_mhz
        << " MHz.\n";
    out << "constexpr const char* " << band.array_name << "[120] = {\n";
    for (const RecordEntry& e : records) {
      if (e.band != band.letter) continue;
      out << "    \"" << e.record << "\",  // "
          << height_menu_ft[static_cast<std::size_t>(e.upper - 1)] << " over "
          << height_menu_ft[static_cast<std::size_t>(e.lower - 1)] << " ft"
          << (e.telling ? ", telling record" : "") << "\n";
    }
    out << "};\n";
  }
  out << "\n"
         "}  // namespace\n"
         "\n"
         "const char* path_record(char band, int upper, int lower) {\n"
         "    if (lower < 1 || upper > 15 || lower > upper) return nullptr;\n"
         "    const int index = upper * (upper - 1) / 2 + (lower - 1);\n"
         "    switch (band) {\n"
         "        case 'V': return vhf_records[index];\n"
         "        case 'U': return uhf_records[index];\n"
         "        case 'L': return l_band_records[index];\n"
         "        default: return nullptr;\n"
         "    }\n"
         "}\n"
         "\n"
         "}  // namespace rangecalc\n";
  return out.str();
}

}  // namespace pathloss
