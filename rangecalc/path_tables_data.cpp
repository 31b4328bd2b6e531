// Placeholder records until the generated tables land: every pair holds the same valid curve.
#include "path_tables.h"

namespace rangecalc {

const char* path_record(char, int, int) { return "140010160025170035176050225340"; }

}  // namespace rangecalc
