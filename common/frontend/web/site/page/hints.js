// A one-line hint of what each of the programs' start-up questions means, shown under the bar
// while the question is asked. Each is known by the words on the screen at the question's line
// (the row of the cursor), or on the screen above it.

const kHints = {
  zdesign: [
    [/SELECT YOUR HARDWARE CONFIGURATION/, null,
      "1 shows text only; 2 adds the Smith chart and the plots (CGA graphics). The page shows both."],
    [null, /CHARACTERISTIC IMPEDANCE/,
      "The impedance the network matches the load to, and the Smith chart's centre: 50 for most coax."],
    [null, /HOW MANY FREQUENCIES/,
      "The frequencies the load is given at and the design is checked at, 1 to 10 (a band's edges and centre, say)."],
    [null, /INPUT FREQUENCY.*IN MHZ/, "One of the design's frequencies, in MHz."],
    [null, /INPUT RS, XS/,
      "The load at this frequency as series resistance and reactance in ohms, separated by a comma: 12.5,-30."],
  ],
  rangecalc: [
    [/TO CHANGE LETTER COLORS/, null,
      "L or B changes the screen's colours; anything else (Enter) goes on with these."],
    [null, /MICROVOLTS AND WATTS/,
      "Y enters the receiver's sensitivity in microvolts and the power in watts; Enter keeps dBm."],
    [null, /PRESS <V> FOR VHF/,
      "The link's band: V for 100-175 MHz, U for 225-400 MHz, L for 1-3.5 GHz."],
    [null, /XMTR POWER/, "The transmitter's power into its line."],
    [null, /RCVR SENSITIVITY/, "The weakest signal the receiver works with."],
    [null, /FREQUENCY IN MHZ \(/, "The link's frequency, within the band's range shown."],
  ],
};

export function hintFor(program, text, row) {
  const lines = text.split("\n");
  const line = lines[row - 1] || "";
  for (const [screen, question, hint] of kHints[program] || []) {
    if (question && question.test(line)) return hint;
    if (screen && screen.test(text)) return hint;
  }
  return "";
}
