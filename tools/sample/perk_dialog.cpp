// The sample data of the level-up's list dialog and of the karma folder:
// the dialog's picture (a dark well for the list, a title strip, sockets
// for its two buttons and the two scroll arrows, a pale card on the right),
// and the two karma tables "data\\karmavar.txt" and "data\\genrep.txt" with
// the fuzz seeds of their reader.
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

constexpr int kDialogW = 573;
constexpr int kDialogH = 230;

constexpr Tint kPanel = {0.4, 0.37, 0.3};
constexpr Tint kWell = {0.08, 0.1, 0.08};
constexpr Tint kPaper = {0.86, 0.82, 0.68};

void bevel(Canvas& cv, Tint c, int x0, int y0, int x1, int y1, double light) {
  cv.rect(x0, y0, x1, y1, shade(c, light));
  cv.rect(x0, y0, x1, y0 + 2, shade(c, light * 1.4));
  cv.rect(x0, y0, x0 + 2, y1, shade(c, light * 1.4));
  cv.rect(x0, y1 - 2, x1, y1, shade(c, light * 0.5));
  cv.rect(x1 - 2, y0, x1, y1, shade(c, light * 0.5));
}

void sunken(Canvas& cv, int x0, int y0, int x1, int y1) {
  cv.rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, shade(kPanel, 0.45));
  cv.rect(x0, y0, x1, y1, shade(kWell, 1.0));
}

FrmImage dialog_picture() {
  Canvas cv(kDialogW, kDialogH);
  bevel(cv, kPanel, 0, 0, 280, kDialogH, 0.9);
  // The title strip, the list's well and the sockets of the arrows and the
  // two buttons with their labels.
  sunken(cv, 47, 13, 257, 31);
  sunken(cv, 43, 41, 239, 174);
  sunken(cv, 22, 44, 40, 90);
  sunken(cv, 44, 182, 130, 204);
  sunken(cv, 149, 182, 240, 204);
  // The card: pale paper with a thin frame.
  cv.rect(280, 0, kDialogW, kDialogH, shade(kPanel, 0.5));
  cv.rect(284, 4, kDialogW - 4, kDialogH - 4, shade(kPaper, 1.0));
  return single(cv);
}

// Karma lines: the player's karma (global 0) and two deeds kept in globals
// of the sample game; a comment after spaces, blank lines and a line that
// names a global the game does not have.
constexpr char kKarmaVars[] =
    "# global, picture, name, description\n"
    "0, 47, 1000, 1100\n"
    "\n"
    "   \t\n"
    "   # a comment after leading blanks\n"
    "60\t55\t1001\t1101\n"
    "61, 56, 1002, 1102, an ignored fifth field\n"
    "9999, 57, 1003, 1103\n"
    "63, 58\n";

// Titles of the karma, from the highest minimum down; one minimum below
// zero, written with its sign.
constexpr char kGenRep[] =
    "# minimum, title\n"
    "\n"
    "  # titles from the highest minimum down\n"
    "100, 3000\n"
    "0, 3002\n"
    "-50, 3003\n"
    "50, 3001\n";

}  // namespace

}  // namespace sample

SAMPLE_ART_TABLE(perk_dialog, "intrface") { return {{86, "perkwin.frm", sample::dialog_picture}}; }

SAMPLE_WRITER(karma_tables, sample::kRankLoose) {
  using namespace sample;
  if (!write_file(root / "data" / "karmavar.txt", std::string(kKarmaVars)) ||
      !write_file(root / "data" / "genrep.txt", std::string(kGenRep)))
    return false;
  // The fuzz target's input: the karma lines, a zero byte, the titles.
  const fs::path seeds = seed_dir(root, "karma_tables");
  std::string both = std::string(kKarmaVars) + '\0' + kGenRep;
  return write_file(seeds / "sample.txt", both) &&
         write_file(seeds / "long.txt", std::string(300, '7') + ",1,2,3\n" + '\0' + "-5\n");
}
