// The numbers' texts of the network files and messages, in one table: the shortest digits of a
// single (as the files write it and as a user types it) and frequencies in MHz. The expected texts
// are the shortest round-trip digits as Python's repr and numpy.float32 give them.
#include "rf/number_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Row {
  const char* what;
  std::function<std::string()> text;
  const char* expected;
};

TEST(NumberText, EveryKindOfNumberInOneTable) {
  const Row rows[] = {
      {"a single's shortest digits", [] { return rf::shortest_single(14.2f); }, "14.2"},
      {"a single's small value", [] { return rf::shortest_single(1e-5f); }, "1e-05"},
      {"a whole single", [] { return rf::shortest_single(50.0f); }, "50"},
      {"a negative single", [] { return rf::shortest_single(-25.5f); }, "-25.5"},
      {"typed, an exponent with a capital", [] { return rf::typed_number(1e-5f); }, "1E-05"},
      {"typed, the largest single",
       [] { return rf::typed_number(3.4028235e38f); },
       "3.4028235E+38"},
      {"typed, a tenth", [] { return rf::typed_number(0.1f); }, "0.1"},
      {"typed, 0", [] { return rf::typed_number(0.0f); }, "0"},
      {"a design frequency as a single", [] { return rf::frequency_text(14.2f, true); }, "14.2"},
      {"a file's frequency, whole", [] { return rf::frequency_text(100.0, false); }, "100"},
      {"a file's frequency, all its digits",
       [] { return rf::frequency_text(100.000000001, false); },
       "100.000000001"},
      {"a file's frequency below 1", [] { return rf::frequency_text(0.1, false); }, "0.1"},
      {"a third", [] { return rf::frequency_text(1.0 / 3, false); }, "0.3333333333333333"},
      {"a GHz file's 76.05 GHz in MHz",
       [] { return rf::frequency_text(76049.99999979998, false); },
       "76049.99999979998"},
      {"nine digits", [] { return rf::mhz_digits(146.0000001); }, "146"},
      {"fewer digits", [] { return rf::mhz_digits(146.26, 4); }, "146.3"},
      {"hertz in MHz", [] { return rf::hz_as_mhz_text(146e6); }, "146 MHz"},
      {"hertz below a MHz", [] { return rf::hz_as_mhz_text(1500); }, "0.0015 MHz"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.text(), r.expected) << r.what;
}

}  // namespace
