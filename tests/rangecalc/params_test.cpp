// The parameter dialogs on their own: frequency limits, the derived units in both unit systems
// with their rounding, the refused entries, and the height menu's checks in their order.
#include "rangecalc/params.h"

#include <gtest/gtest.h>

#include <string>

#include "rangecalc/state.h"
#include "rangecalc/tables.h"
#include "tests/rangecalc/script.h"

namespace {

using rangecalc::Calculator;
using rangecalc_test::screens_asking;

// What a dialog left in the state.
struct Params {
  float op_freq_mhz = -1;
  float tx_power_dbm = -1, tx_power_w = -1;
  float rx_sens_dbm = -1, rx_sens_uv = -1;
  float gain_lower_dbi = -1, gain_upper_dbi = -1, coax_loss_db = -1;
  float height_lower_ft = -1, height_upper_ft = -1;
  std::string path_record;
};

void keep(const Calculator& c, Params& p) {
  p.op_freq_mhz = c.op_freq_mhz;
  p.tx_power_dbm = c.tx_power_dbm;
  p.tx_power_w = c.tx_power_w;
  p.rx_sens_dbm = c.rx_sens_dbm;
  p.rx_sens_uv = c.rx_sens_uv;
  p.gain_lower_dbi = c.gain_lower_dbi;
  p.gain_upper_dbi = c.gain_upper_dbi;
  p.coax_loss_db = c.coax_loss_db;
  p.height_lower_ft = c.height_lower_ft;
  p.height_upper_ft = c.height_upper_ft;
  p.path_record = c.path_record;
}

// Runs one dialog of band `band` with the units answer `units` against `keys`.
template <typename Dialog>
session::Result run_dialog(Dialog dialog, const std::string& keys, Params& out, char band = 'V',
                           const std::string& units = "N") {
  return session::run(
      [&](basrt::Console& con) {
        Calculator c(con);
        c.units_choice = units;
        rangecalc::initialise_tables(c);
        rangecalc::load_band(c, band);
        dialog(c);
        keep(c, out);
      },
      keys);
}

// The rows of the last screen from the cursor row upwards: [0] is the cursor row.
std::vector<std::string> rows_up(const session::Result& r, int count) {
  std::vector<std::string> rows;
  const basrt::Machine& m = r.final_machine;
  for (int i = 0; i < count; ++i) rows.push_back(session::row(r.final_text, m.cursor.row - i));
  return rows;
}

// --- frequency
// ------------------------------------------------------------------------------------

TEST(EnterFrequency, BothLimitsAcceptedAndOutsideAskedAgain) {
  const struct {
    char band;
    std::string keys;
    size_t asked;
    float accepted;
    const char* prompt;
  } cases[] = {
      {'V', "100\n", 1, 100, "FREQUENCY IN MHZ ( 100 - 175 )?"},
      {'V', "175\n", 1, 175, "FREQUENCY IN MHZ ( 100 - 175 )?"},
      {'V', "99.99\n175.01\n0\n150\n", 4, 150, "FREQUENCY IN MHZ ( 100 - 175 )?"},
      {'U', "500\n", 1, 500, "FREQUENCY IN MHZ ( 225 - 500 )?"},
      {'U', "224.9\n225\n", 2, 225, "FREQUENCY IN MHZ ( 225 - 500 )?"},
      {'L', "3500.1\n1000\n", 2, 1000, "FREQUENCY IN MHZ ( 1000 - 3500 )?"},
  };
  for (const auto& k : cases) {
    Params p;
    const session::Result r = run_dialog(rangecalc::enter_frequency, k.keys, p, k.band);
    EXPECT_EQ(r.status, 0) << k.keys;
    EXPECT_EQ(screens_asking(r, k.prompt).size(), k.asked) << k.keys;
    EXPECT_EQ(p.op_freq_mhz, k.accepted) << k.keys;
  }
}

TEST(EnterFrequency, RepeatedQuestionStandsOnTheNextLineWithoutAMessage) {
  Params p;
  const session::Result r = run_dialog(rangecalc::enter_frequency, "99\n", p);
  EXPECT_EQ(r.status, 3);
  const auto rows = rows_up(r, 3);
  EXPECT_EQ(rows[0], "FREQUENCY IN MHZ ( 100 - 175 )?");
  EXPECT_EQ(rows[1], "FREQUENCY IN MHZ ( 100 - 175 )? 99");
}

// --- power and sensitivity
// ------------------------------------------------------------------------

struct UnitCase {
  const char* units;
  const char* keys;
  float power_dbm, power_w, sens_dbm, sens_uv;
};

TEST(EnterPowerAndSensitivity, DerivedUnitsRoundedAsShown) {
  const UnitCase cases[] = {
      // dBm entered: watts to tenths from 1 W up, to thousandths below; microvolts to tenths
      // from 1 uV up, to hundredths below. The dBm figures stay as entered.
      {"N", "37\n-100\n", 37, 5.0f, -100, 2.2f},
      {"N", "20\n-120\n", 20, 0.1f, -120, 0.22f},
      {"N", "40\n-107\n", 40, 10.0f, -107, 1.0f},
      {"N", "36.99\n0\n", 36.99f, 5.0f, 0, 223872.1f},
      {"N", "-10\n-175\n", -10, 0.0f, -175, 0.0f},
      // Watts and microvolts entered: dBm to tenths, halves up.
      {"Y", "5\n.5\n", 37.0f, 5, -113.0f, 0.5f},
      {"Y", "10\n1\n", 40.0f, 10, -107.0f, 1},
      {"Y", "1000\n10\n", 60.0f, 1000, -87.0f, 10},
      {"Y", ".5\n3\n", 27.0f, 0.5f, -97.5f, 3},
  };
  for (const UnitCase& k : cases) {
    Params p;
    const session::Result r =
        run_dialog(rangecalc::enter_power_and_sensitivity, k.keys, p, 'V', k.units);
    ASSERT_EQ(r.status, 0) << k.units << " " << k.keys;
    EXPECT_EQ(p.tx_power_dbm, k.power_dbm) << k.units << " " << k.keys;
    EXPECT_EQ(p.tx_power_w, k.power_w) << k.units << " " << k.keys;
    EXPECT_EQ(p.rx_sens_dbm, k.sens_dbm) << k.units << " " << k.keys;
    EXPECT_EQ(p.rx_sens_uv, k.sens_uv) << k.units << " " << k.keys;
  }
}

TEST(EnterPowerAndSensitivity, HalvesOfTheDerivedUnitsGoUp) {
  // Entries chosen so that the stored unrounded figure is exactly a half of the last kept place
  // (worked at 200-bit precision; each lies within 0.03 of a single's spacing of the half, far
  // from any rounding boundary). floor(10 x + 0.5) / 10 takes every half up, also below zero:
  // rounding halves to even would give 36.2 and 29.2, rounding away from zero -107.3.
  const UnitCase cases[] = {
      // 10 log10(4.2169652) + 30 is stored as 36.25; 20 log10(.97162795) - 107 as -107.25.
      {"Y", "4.2169652\n.97162795\n", 36.3f, 4.2169652f, -107.2f, .97162795f},
      // 10^((44.6612587 - 30) / 10) is stored as 29.25 W; 10^((107 - 77.6774826) / 20) as 29.25 uV.
      {"N", "44.6612587\n-77.6774826\n", 44.6612587f, 29.3f, -77.6774826f, 29.3f},
  };
  for (const UnitCase& k : cases) {
    Params p;
    const session::Result r =
        run_dialog(rangecalc::enter_power_and_sensitivity, k.keys, p, 'V', k.units);
    ASSERT_EQ(r.status, 0) << k.units << " " << k.keys;
    EXPECT_EQ(p.tx_power_dbm, k.power_dbm) << k.units << " " << k.keys;
    EXPECT_EQ(p.tx_power_w, k.power_w) << k.units << " " << k.keys;
    EXPECT_EQ(p.rx_sens_dbm, k.sens_dbm) << k.units << " " << k.keys;
    EXPECT_EQ(p.rx_sens_uv, k.sens_uv) << k.units << " " << k.keys;
  }
}

TEST(EnterPowerAndSensitivity, DbmSensitivityAboveZeroRefusedWithMessage) {
  Params p;
  const session::Result r = run_dialog(rangecalc::enter_power_and_sensitivity, "40\n.1\n5\n0\n", p);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(screens_asking(r, "INPUT XMTR POWER (IN DBM)?").size(), 1u);
  EXPECT_EQ(screens_asking(r, "RCVR SENSITIVITY (IN DBM)?").size(), 3u);
  const auto rows = rows_up(r, 6);
  EXPECT_EQ(rows[1], "RCVR SENSITIVITY (IN DBM)? 0");
  EXPECT_EQ(rows[2], "<1 MW IS A NEGATIVE NUMBER");
  EXPECT_EQ(rows[3], "RCVR SENSITIVITY (IN DBM)? 5");
  EXPECT_EQ(rows[4], "<1 MW IS A NEGATIVE NUMBER");
  EXPECT_EQ(rows[5], "RCVR SENSITIVITY (IN DBM)? .1");
  EXPECT_EQ(p.rx_sens_dbm, 0);
}

TEST(EnterPowerAndSensitivity, ZeroOrNegativeWattsAndMicrovoltsAskedAgainSilently) {
  Params p;
  const session::Result r =
      run_dialog(rangecalc::enter_power_and_sensitivity, "0\n-5\n10\n0\n-1\n1\n", p, 'V', "Y");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(screens_asking(r, "INPUT XMTR POWER (IN WATTS)?").size(), 3u);
  EXPECT_EQ(screens_asking(r, "RCVR SENSITIVITY (IN MICRO-VOLTS)?").size(), 3u);
  const auto rows = rows_up(r, 7);
  EXPECT_EQ(rows[1], "RCVR SENSITIVITY (IN MICRO-VOLTS)? 1");
  EXPECT_EQ(rows[2], "RCVR SENSITIVITY (IN MICRO-VOLTS)? -1");
  EXPECT_EQ(rows[3], "RCVR SENSITIVITY (IN MICRO-VOLTS)? 0");
  EXPECT_EQ(rows[4], "INPUT XMTR POWER (IN WATTS)? 10");
  EXPECT_EQ(rows[5], "INPUT XMTR POWER (IN WATTS)? -5");
  EXPECT_EQ(rows[6], "INPUT XMTR POWER (IN WATTS)? 0");
  EXPECT_EQ(p.tx_power_dbm, 40);
  EXPECT_EQ(p.rx_sens_dbm, -107);
}

TEST(EnterPowerAndSensitivity, DbmPowerWhoseWattsCannotBeStoredAskedAgain) {
  // 10^((500 - 30) / 10) watts is beyond a single; 400 dBm (1E37 W) is not.
  Params p;
  const session::Result r =
      run_dialog(rangecalc::enter_power_and_sensitivity, "500\n400\n-100\n", p);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(screens_asking(r, "INPUT XMTR POWER (IN DBM)?").size(), 2u);
  EXPECT_EQ(p.tx_power_dbm, 400);
  EXPECT_FLOAT_EQ(p.tx_power_w, 1e37f);
  EXPECT_EQ(r.final_text.find("OVERFLOW"), std::string::npos);
}

TEST(EnterGainsAndLosses, AnyNumbersInOrder) {
  Params p;
  const session::Result r = run_dialog(rangecalc::enter_gains_and_losses, "-3\n12.5\n-1\n", p);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(p.gain_lower_dbi, -3);
  EXPECT_EQ(p.gain_upper_dbi, 12.5f);
  EXPECT_EQ(p.coax_loss_db, -1);
  const auto rows = rows_up(r, 4);
  EXPECT_EQ(rows[1], "COAXIAL LINE LOSSES (IN DB)? -1");
  EXPECT_EQ(rows[2], "GAIN OF UPPER ANTENNA (IN DBI)? 12.5");
  EXPECT_EQ(rows[3], "GAIN OF LOWER ANTENNA (IN DBI)? -3");
}

// --- heights
// --------------------------------------------------------------------------------------

TEST(ChooseAntennaHeights, MenuScreen) {
  Params p;
  const session::Result r = run_dialog(rangecalc::choose_antenna_heights, "", p);
  ASSERT_EQ(r.status, 3);
  const char* expected[] = {
      "CHOOSE ANTENNA HEIGHTS BY SELECTING",
      "NUMBERS FROM THE FOLLOWING MENU",
      "",
      "",
      "1 =   25'    6 =   2000'   11 =  30000'",
      "2 =   50'    7 =   5000'   12 =  40000'",
      "3 =  100'    8 =  10000'   13 =  60000'",
      "4 =  500'    9 =  15000'   14 =  80000'",
      "5 = 1000'   10 =  20000'   15 = 100000'",
      "",
      "",
      "SELECT HEIGHT OF LOWER ANTENNA?",
  };
  for (int i = 0; i < 12; ++i) EXPECT_EQ(session::row(r.screen(0), i + 1), expected[i]) << i + 1;
}

TEST(ChooseAntennaHeights, ChecksAndTheirMessages) {
  const struct {
    const char* lower;
    const char* upper;
    const char* message;
  } cases[] = {
      {"0", "5", "NOT IN MENU"},
      {"5", "16", "NOT IN MENU"},
      {"15.01", "15", "NOT IN MENU"},
      {".99", "3", "NOT IN MENU"},
      {"7", "3", "LOWER AND UPPER REVERSED"},
      {"2.6", "2.4", "LOWER AND UPPER REVERSED"},
      // The menu test comes first and leads straight back to the questions.
      {"16", "3", "NOT IN MENU"},
  };
  for (const auto& k : cases) {
    Params p;
    const std::string keys = std::string(k.lower) + "\n" + k.upper + "\n1\n1\n";
    const session::Result r = run_dialog(rangecalc::choose_antenna_heights, keys, p);
    ASSERT_EQ(r.status, 0) << keys;
    // Both numbers are asked again; the menu stays above and the message stands alone.
    EXPECT_EQ(screens_asking(r, "SELECT HEIGHT OF LOWER ANTENNA?").size(), 2u) << keys;
    EXPECT_EQ(screens_asking(r, "SELECT HEIGHT OF UPPER ANTENNA?").size(), 2u) << keys;
    const std::string& s = r.final_text;
    EXPECT_EQ(session::row(s, 9), "5 = 1000'   10 =  20000'   15 = 100000'") << keys;
    EXPECT_EQ(session::row(s, 12), std::string("SELECT HEIGHT OF LOWER ANTENNA? ") + k.lower)
        << keys;
    EXPECT_EQ(session::row(s, 13), std::string("SELECT HEIGHT OF UPPER ANTENNA? ") + k.upper)
        << keys;
    EXPECT_EQ(session::row(s, 14), k.message) << keys;
    EXPECT_EQ(session::row(s, 15), "SELECT HEIGHT OF LOWER ANTENNA? 1") << keys;
    EXPECT_EQ(session::row(s, 16), "SELECT HEIGHT OF UPPER ANTENNA? 1") << keys;
    EXPECT_EQ(p.height_lower_ft, 25) << keys;
    EXPECT_EQ(p.height_upper_ft, 25) << keys;
  }
}

TEST(ChooseAntennaHeights, AcceptedNumbersGoToTheNearestWholeNumberHalvesToEven) {
  const struct {
    const char* keys;
    float lower_ft, upper_ft;
  } cases[] = {
      {"4\n4\n", 500, 500},
      {"2.4\n2.6\n", 50, 100},
      {"2.5\n3.5\n", 50, 500},
      {"1\n15\n", 25, 100000},
      {"14.5\n15\n", 80000, 100000},
      {"1.5\n1.5\n", 50, 50},
      {"2.4\n2.5\n", 50, 50},
  };
  for (const auto& k : cases) {
    Params p;
    const session::Result r = run_dialog(rangecalc::choose_antenna_heights, k.keys, p);
    ASSERT_EQ(r.status, 0) << k.keys;
    EXPECT_EQ(p.height_lower_ft, k.lower_ft) << k.keys;
    EXPECT_EQ(p.height_upper_ft, k.upper_ft) << k.keys;
    EXPECT_EQ(r.final_text.find("NOT IN MENU"), std::string::npos) << k.keys;
    EXPECT_EQ(r.final_text.find("REVERSED"), std::string::npos) << k.keys;
    // Four empty lines follow the questions.
    EXPECT_EQ(r.final_machine.cursor.row, 14 + 4);
  }
}

TEST(ChooseAntennaHeights, SelectsTheRecordOfTheUpperAndLowerNumbers) {
  // The diagonal record of the highest row, from the VHF table.
  Params p;
  ASSERT_EQ(run_dialog(rangecalc::choose_antenna_heights, "15\n15\n", p).status, 0);
  EXPECT_EQ(p.path_record, "130300137720163760179800210980");
  // UHF 10000 ft over 100 ft.
  ASSERT_EQ(run_dialog(rangecalc::choose_antenna_heights, "3\n8\n", p, 'U').status, 0);
  EXPECT_EQ(p.path_record, "135120168160173170177180210360");
}

}  // namespace
