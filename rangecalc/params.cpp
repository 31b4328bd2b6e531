// The parameter dialogs. Every entry is stored as typed; derived units are computed in extended
// precision and stored as singles at each step. An entry whose derived value cannot be formed (a
// watts or microvolt figure of zero or less, a power too large for the machine) is asked again
// without a message, as an out-of-range answer is.
#include "rangecalc/params.h"

#include <cmath>

#include "common/numeric.h"
#include "rangecalc/tables.h"

namespace rangecalc {

namespace {

using basrt::Ext;
using basrt::store_single;
using basrt::wide;

// floor(scale * x + 0.5) / scale: to the nearest 1/scale, halves toward the larger value.
float round_up_to(float x, Ext scale) {
  return store_single([&] { return basrt::floor(scale * wide(x) + Ext(0.5)) / scale; });
}

bool watts_mode(const Calculator& c) {
  return c.units_choice == "Y";
}

void enter_power(Calculator& c) {
  for (;;) {
    try {
      if (watts_mode(c)) {
        c.tx_power_w = c.con.input_number("INPUT XMTR POWER (IN WATTS)");
        if (c.tx_power_w <= 0) continue;  // no logarithm
        c.tx_power_dbm = dbm_from_watts(c.tx_power_w);
      } else {
        c.tx_power_dbm = c.con.input_number("INPUT XMTR POWER (IN DBM)");
        c.tx_power_w = watts_from_dbm(c.tx_power_dbm);
      }
      return;
    } catch (const basrt::ArithmeticError&) {
      // the derived unit does not fit a single: ask again
    }
  }
}

void enter_sensitivity(Calculator& c) {
  for (;;) {
    try {
      if (watts_mode(c)) {
        c.rx_sens_uv = c.con.input_number("RCVR SENSITIVITY (IN MICRO-VOLTS)");
        if (c.rx_sens_uv <= 0) continue;  // no logarithm
        c.rx_sens_dbm = dbm_from_microvolts(c.rx_sens_uv);
      } else {
        c.rx_sens_dbm = c.con.input_number("RCVR SENSITIVITY (IN DBM)");
        if (c.rx_sens_dbm > 0) {
          c.con.print("<1 MW IS A NEGATIVE NUMBER");
          c.con.end_line();
          continue;
        }
        c.rx_sens_uv = microvolts_from_dbm(c.rx_sens_dbm);
      }
      return;
    } catch (const basrt::ArithmeticError&) {
      // the derived unit does not fit a single: ask again
    }
  }
}

void print_height_menu(Calculator& c) {
  static constexpr const char* kMenu[] = {
      "1 =   25'    6 =   2000'   11 =  30000'",
      "2 =   50'    7 =   5000'   12 =  40000'",
      "3 =  100'    8 =  10000'   13 =  60000'",
      "4 =  500'    9 =  15000'   14 =  80000'",
      "5 = 1000'   10 =  20000'   15 = 100000'",
  };
  for (const char* line : kMenu) {
    c.con.print(line);
    c.con.end_line();
  }
}

bool in_menu(float number) {
  return number >= 1 && number <= 15;
}

void print_line(Calculator& c, const char* text) {
  c.con.print(text);
  c.con.end_line();
}

}  // namespace

float dbm_from_watts(float watts) {
  const float dbm = store_single([&] { return 10 * basrt::log10(wide(watts)) + 30; });
  return round_up_to(dbm, 10);
}

float watts_from_dbm(float dbm) {
  const float watts = store_single([&] { return basrt::pow(Ext(10), (wide(dbm) - 30) / 10); });
  return watts >= 1 ? round_up_to(watts, 10) : round_up_to(watts, 1000);
}

float dbm_from_microvolts(float microvolts) {
  const float dbm = store_single([&] { return 20 * basrt::log10(wide(microvolts)) - 107; });
  return round_up_to(dbm, 10);
}

float microvolts_from_dbm(float dbm) {
  const float microvolts =
      store_single([&] { return basrt::pow(Ext(10), (107 + wide(dbm)) / 20); });
  return microvolts >= 1 ? round_up_to(microvolts, 10) : round_up_to(microvolts, 100);
}

void enter_frequency(Calculator& c) {
  do {
    c.con.print("FREQUENCY IN MHZ (");
    c.con.print_number(c.freq_min_mhz);
    c.con.print("-");
    c.con.print_number(c.freq_max_mhz);
    c.con.print(")");
    c.op_freq_mhz = c.con.input_number("");
  } while (c.op_freq_mhz < c.freq_min_mhz || c.op_freq_mhz > c.freq_max_mhz);
}

void enter_power_and_sensitivity(Calculator& c) {
  enter_power(c);
  enter_sensitivity(c);
}

void enter_gains_and_losses(Calculator& c) {
  c.gain_lower_dbi = c.con.input_number("GAIN OF LOWER ANTENNA (IN DBI)");
  c.gain_upper_dbi = c.con.input_number("GAIN OF UPPER ANTENNA (IN DBI)");
  c.coax_loss_db = c.con.input_number("COAXIAL LINE LOSSES (IN DB)");
}

void choose_antenna_heights(Calculator& c) {
  c.con.clear();
  print_line(c, "CHOOSE ANTENNA HEIGHTS BY SELECTING");
  print_line(c, "NUMBERS FROM THE FOLLOWING MENU");
  c.con.end_line();
  c.con.end_line();
  print_height_menu(c);
  c.con.end_line();
  c.con.end_line();
  for (;;) {
    c.height_lower_sel = c.con.input_number("SELECT HEIGHT OF LOWER ANTENNA");
    c.height_upper_sel = c.con.input_number("SELECT HEIGHT OF UPPER ANTENNA");
    if (!in_menu(c.height_lower_sel) || !in_menu(c.height_upper_sel)) {
      print_line(c, "NOT IN MENU");
    } else if (c.height_upper_sel < c.height_lower_sel) {
      print_line(c, "LOWER AND UPPER REVERSED");
    } else {
      break;
    }
  }
  const int lower = basrt::menu_number(c.height_lower_sel);
  const int upper = basrt::menu_number(c.height_upper_sel);
  select_path_record(c, upper, lower);
  c.height_lower_ft = c.height_menu_ft[lower];
  c.height_upper_ft = c.height_menu_ft[upper];
  for (int i = 0; i < 4; ++i) c.con.end_line();
}

}  // namespace rangecalc
