// Builds every record (the model's fit, or the telling record where the pair has one) and writes
// them out as the rangecalc source file.
#include "source.h"

#include <sstream>

#include "tables.h"

namespace pathloss {

std::vector<RecordEntry> build_records() {
    std::vector<RecordEntry> records;
    for (const Band& band : bands) {
        for (int upper = 1; upper <= height_count; ++upper) {
            for (int lower = 1; lower <= upper; ++lower) {
                const LossCurve curve(Link{band.ref_freq_mhz, height_m(upper), height_m(lower)});
                RecordEntry entry{band.letter, upper, lower, {}, false, fit_five_points(curve)};
                const auto telling = telling_record(band.letter, upper, lower);
                entry.telling = telling.has_value();
                entry.record = telling.value_or(record_text(entry.model));
                records.push_back(entry);
            }
        }
    }
    return records;
}

std::string generated_source(const std::vector<RecordEntry>& records) {
    std::ostringstream out;
    out << "// GENERATED FILE: do not edit by hand. It is written by the pathloss_tables generator\n"
           "// (tools/pathloss/) from its propagation model, described in docs/path-loss-model.md.\n"
           "// Regenerate with: cmake --build --preset default --target regenerate_path_tables\n"
           "// The test pathloss_tables_current fails whenever this file and its generator disagree.\n"
           "//\n"
           "// The path-loss records of the three bands, one per height pair with lower <= upper, in\n"
           "// rows by upper height: loss 1, range 1, ..., loss 5, range 5 (dB, nautical miles).\n"
           "#include \"path_tables.h\"\n"
           "\n"
           "namespace rangecalc {\n"
           "namespace {\n";
    for (const Band& band : bands) {
        out << "\n// Band " << band.letter << ", reference frequency " << band.ref_freq_mhz << " MHz.\n";
        out << "constexpr const char* " << band.array_name << "[120] = {\n";
        for (const RecordEntry& e : records) {
            if (e.band != band.letter) continue;
            out << "    \"" << e.record << "\",  // " << height_menu_ft[static_cast<std::size_t>(e.upper - 1)] << " over "
                << height_menu_ft[static_cast<std::size_t>(e.lower - 1)] << " ft" << (e.telling ? ", telling record" : "")
                << "\n";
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
