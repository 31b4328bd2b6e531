// Whole zdesign sessions as plain-text cases (tests/zdesign/cases/): the keys typed, the screens
// as --record writes them, the printer bytes and the exit status.
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include "zdesign/program.h"

namespace {

class Session : public testing::TestWithParam<cases::Case> {};

TEST_P(Session, ScreensPaperAndStatusAsWritten) {
  const std::string report = cases::check([](const basrt::ProgramOptionValues& v,
                                             std::ostream& err) { return zdesign::set_up(v, err); },
                                          GetParam());
  EXPECT_TRUE(report.empty()) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, Session, testing::ValuesIn(cases::list(CASES_DIR)),
                         [](const testing::TestParamInfo<cases::Case>& p) {
                           return cases::test_name(p.param);
                         });

}  // namespace
