/*
 * Prepares a design report for publishing and writes it as JSON. DocumentReport holds its own copy
 * of a report and fills in the rest when completed is first called, shortening the bands
 * afterwards. report_json builds the text by hand from whatever report it is given, with the small
 * helpers supplying the nested arrays and the event's word.
 */
#include "zdesign/documents.h"

#include "common/devices/json_text.h"

namespace zdesign {

namespace {

using basrt::json_number;

std::string impedance(const rf::Impedance& z) {
  return "[" + json_number(z.r) + "," + json_number(z.x) + "]";
}

// An empty list gives [], otherwise one [low,high] pair per range.
std::string ranges(const std::vector<rf::FrequencyRange>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    out +=
        (i ? ",[" : "[") + json_number(list[i].low_mhz) + "," + json_number(list[i].high_mhz) + "]";
  }
  return out + "]";
}

const char* event_name(rf::DesignEvent e) {
  switch (e) {
    case rf::DesignEvent::kTrial:
      return "trial";
    case rf::DesignEvent::kKept:
      return "kept";
    case rf::DesignEvent::kDiscarded:
      return "discarded";
    // Leaves the switch for the final return, so "load" also answers for a value outside the
    // enumeration.
    case rf::DesignEvent::kLoadEntered:
      break;
  }
  return "load";
}

}  // namespace

namespace {

std::vector<rf::BandPoint> thinned(const std::vector<rf::BandPoint>& band) {
  if (band.size() <= kDocumentBand) return band;
  std::vector<rf::BandPoint> out;
  out.reserve(kDocumentBand);
  const std::size_t last = band.size() - 1;
  // Spreads the picks evenly and keeps both ends. Choosing 5 of 11 points this way takes indices
  // 0, 2, 5, 7 and 10. The early return ensures that no index repeats, and the divisor needs
  // kDocumentBand to be at least 2.
  for (std::size_t i = 0; i < kDocumentBand; ++i)
    out.push_back(band[i * last / (kDocumentBand - 1)]);
  return out;
}

}  // namespace

DocumentReport::DocumentReport(const rf::DesignReport& bare)
    : kept_(bare.kept.begin(), bare.kept.end()), report_(bare) {
  // Sets the report's sections from this object's own list, in place of what was copied from
  // `bare`.
  report_.kept = kept_;
}

const rf::DesignReport& DocumentReport::completed() {
  if (!completed_) {
    // Later calls skip the work and return the same report. Thinning comes last, so
    // complete_report runs before any points are dropped here.
    completed_ = true;
    rf::complete_report(report_);
    report_.band_load = thinned(report_.band_load);
    report_.band_network = thinned(report_.band_network);
  }
  return report_;
}

std::string report_json(const rf::DesignReport& r) {
  std::string out = std::string("{\"event\":\"") + event_name(r.event) +
                    "\",\"z0\":" + json_number(rf::quality_z0(r.z0)) + ",\"points\":[";
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    const rf::DesignPoint& p = r.points[i];
    out += (i ? ",{" : "{") + std::string("\"f\":") + json_number(p.freq_mhz) +
           ",\"load\":" + impedance(p.load) + ",\"z\":" + impedance(p.z) +
           ",\"gamma\":" + json_number(p.quality.gamma) +
           ",\"vswr\":" + json_number(p.quality.vswr) +
           ",\"return_loss_db\":" + json_number(p.quality.return_loss_db) +
           ",\"mismatch_loss_db\":" + json_number(p.quality.mismatch_loss_db) + "}";
  }
  out += "],\"network\":[";
  // Shared by the kept sections and the trial, so the trial gets a comma only when something
  // stands before it. The trial is the last entry, and the "trial" flag tells a reader whether
  // there is one.
  bool first = true;
  for (const rf::KeptSection& k : r.kept) {
    out += (first ? "" : ",") + basrt::json_string(rf::describe(k));
    first = false;
  }
  if (r.trial) out += (first ? "" : ",") + basrt::json_string(rf::describe(*r.trial));
  out += "],\"trial\":" + std::string(r.trial ? "true" : "false") + ",\"band_quality\":";
  if (r.band_quality) {
    const rf::BandQuality& q = *r.band_quality;
    out += "{\"worst_vswr\":" + (q.worst_vswr ? json_number(*q.worst_vswr) : "null") +
           ",\"worst_at_mhz\":" + json_number(q.worst_at_mhz) +
           ",\"within_2\":" + ranges(q.within_2) + ",\"within_1_5\":" + ranges(q.within_1_5) + "}";
  } else {
    out += "null";
  }
  out += ",\"band\":[";
  for (std::size_t i = 0; i < r.band_network.size(); ++i) {
    const rf::BandPoint& p = r.band_network[i];
    out += (i ? ",[" : "[") + json_number(p.freq_mhz) + "," +
           (p.z ? json_number(p.z->r) + "," + json_number(p.z->x) : "null,null") + "]";
  }
  return out + "]}";
}

}  // namespace zdesign
