// Whole rangecalc sessions as plain-text cases (tests/rangecalc/cases/): the keys typed, the
// screens as --record writes them, the printer bytes and the exit status.
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include "rangecalc/program.h"

namespace {

class Session : public testing::TestWithParam<cases::Case> {};

TEST_P(Session, ScreensPaperAndStatusAsWritten) {
  const std::string report =
      cases::check([](const basrt::ProgramOptionValues& v,
                      std::ostream& err) { return rangecalc::set_up(v, err); },
                   GetParam());
  EXPECT_TRUE(report.empty()) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, Session, testing::ValuesIn(cases::list(CASES_DIR)),
                         [](const testing::TestParamInfo<cases::Case>& p) {
                           return cases::test_name(p.param);
                         });

}  // namespace
