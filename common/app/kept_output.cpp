/*
 * Finds the real target of an output file once, in bind, and sends every later write there, while
 * messages name the path as the user gave it.
 */
#include "common/app/kept_output.h"

#include "common/app/app.h"
#include "common/devices/output_file.h"

namespace basrt {

std::optional<KeptOutput> KeptOutput::bind(const std::string& program, const std::string& what,
                                           const std::string& path, std::ostream& err) {
  std::string why;
  std::string target = output_file_target(path, why);
  // An empty target means refusal, with the reason in `why`.
  if (target.empty()) {
    err << program << ": cannot write " << what << " '" << path << "': " << why << "\n";
    return std::nullopt;
  }
  return KeptOutput(what, path, std::move(target));
}

std::string KeptOutput::write(const std::string& bytes) const {
  return replace_output_file(target_, bytes);
}

void KeptOutput::write_or_end(const std::string& bytes) const {
  // An empty string from write means success; any other text becomes part of the fault's message.
  const std::string failure = write(bytes);
  if (!failure.empty()) {
    throw ProgramFault(kExitDeviceFault,
                       "cannot write " + what_ + " '" + path_ + "': " + failure +
                           "; its previous version is kept");
  }
}

}  // namespace basrt
