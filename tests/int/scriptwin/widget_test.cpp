// Widgets in platform windows: the text an update region prints, the modal
// editor of an input field on recorded keys, and a window's deletion
// freeing every widget of it (the sanitizer build sees any leak).
#include "int/widget.h"

#include <cstring>
#include <string>
#include <vector>

#include "int/scriptwin/scriptwin_fixture.h"
#include "int/winupdate.h"

namespace {

using scriptwin::ScriptWindowTest;

class Widgets : public ScriptWindowTest {};

TEST(UpdateRegionText, FormatsByInputAndOutputKind) {
  const int32_t twelve = 12;
  const int32_t one_fixed = 65536;
  const float half = 0.5f;
  const char* text = "plain";
  struct Case {
    int type;
    const void* value;
    const char* want;
  } cases[] = {
      {kUpdateInputInt | kUpdateOutputPercent, &twelve, " 1200.00% "},
      {kUpdateInputFixed | kUpdateOutputInt, &one_fixed, " 1 "},
      {kUpdateInputFloat | kUpdateOutputFloat, &half, " 0.500000 "},
      {kUpdateInputInt | kUpdateOutputInt, &twelve, " 12 "},
      {kUpdateInputString | kUpdateOutputInt, text, "plain"},
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(win_format_update(c.type, c.value, out, sizeof(out))) << c.type;
    EXPECT_STREQ(out, c.want) << c.type;
  }
  testsupport::DebugCapture debug;
  char out[64];
  EXPECT_FALSE(win_format_update(0x20 | kUpdateOutputInt, &twelve, out, sizeof(out)));
  EXPECT_FALSE(win_format_update(kUpdateInputInt | 0x1000, &twelve, out, sizeof(out)));
  EXPECT_EQ(debug.text(),
            "Invalid input type given to win_register_update\n"
            "Invalid output type given to win_register_update\n");
}

// SDL scancodes of the keys typed.
constexpr int kSdlA = 4, kSdlB = 5, kSdlC = 6, kSdlX = 27, kSdlReturn = 40, kSdlEscape = 41,
              kSdlBackspace = 42, kSdlHome = 74, kSdlLeft = 80;

void type(std::initializer_list<int> keys) {
  for (int k : keys) {
    host_inject_key(k, true);
    host_inject_key(k, false);
  }
}

TEST_F(Widgets, ModalEditorTypesRestoresAndStopsAtItsMaximum) {
  ASSERT_EQ(windowCreate("form", 0, 0, 200, 60, 3, 0), 0);
  windowSelect("form");
  const int region = windowAddTextRegion(10, 10, 100, 0, kAlignLeft, 200, 3);
  ASSERT_EQ(region, 1);
  char buffer[8] = "";
  const int field = windowAddInputField(region, buffer, 4, nullptr);
  ASSERT_EQ(field, 1);
  // Five letters into a field of four: the fifth is not taken; Backspace,
  // Home and a letter at the start.
  type({kSdlA, kSdlB, kSdlC, kSdlA, kSdlB, kSdlBackspace, kSdlHome, kSdlX, kSdlReturn});
  win_activate_input_field(field);
  EXPECT_STREQ(buffer, "xabc");
  // Esc after editing a non-empty field restores the text it had.
  type({kSdlLeft, kSdlBackspace, kSdlBackspace, kSdlEscape});
  win_activate_input_field(field);
  EXPECT_STREQ(buffer, "xabc");
  // The text is shown in the region.
  EXPECT_EQ(win_get_buf(windowGetCurrentHandle())[10 * 200 + 10], 200);
  EXPECT_EQ(windowDeleteInputField(-1), 1);
  EXPECT_EQ(windowDeleteInputField(field), 0);
  EXPECT_EQ(windowPrintTextRegion(region, "x"), 0);
}

int32_t watched = 7;
int deleted_fields = 0;
void on_field_deleted(char* /*buffer*/, int data) { deleted_fields += data; }

TEST_F(Widgets, DeletingTheWindowFreesItsWidgets) {
  ASSERT_EQ(windowCreate("w", 0, 0, 200, 60, 3, 0), 0);
  windowSelect("w");
  const int id = windowGetCurrentHandle();
  const int region = windowAddTextRegion(0, 0, 80, 0, kAlignLeft, 200, 3);
  const int other = windowAddTextRegion(0, 20, 80, 0, kAlignLeft, 200, 3);
  char buffer[16] = "abc";
  const int field = windowAddInputField(region, buffer, 10, nullptr);
  windowSetInputFieldCallback(field, on_field_deleted, 5);
  const int slot = win_register_update(id, 100, 30, nullptr, nullptr, &watched,
                                       kUpdateInputInt | kUpdateOutputInt, 200);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(windowUpdate(), 1);
  EXPECT_EQ(win_get_buf(id)[30 * 200 + 100 + 5], 200);  // " 7 ": the 7 after a space
  deleted_fields = 0;
  EXPECT_EQ(windowDelete("w"), 1);
  EXPECT_EQ(deleted_fields, 5);
  EXPECT_EQ(win_print_text_region(other, "x"), 0);
  EXPECT_EQ(win_delete_update(slot), 0);
}

}  // namespace

namespace {

TEST_F(Widgets, StatusBarNeedsTwoPicturesOfOneSize) {
  ASSERT_EQ(windowCreate("bar", 0, 0, 100, 40, 3, 0), 0);
  windowSelect("bar");
  const int id = windowGetCurrentHandle();
  EXPECT_EQ(win_start_status_bar(id, 0, "art\\pictures\\button_up.pcx",
                                 "art\\pictures\\panel_back.pcx", 0, 0, 0, 0),
            0);
  EXPECT_NE(debug_.text().find("status bar dimensions not the same\n"), std::string::npos);
  int current = 0, low = 0, high = 0;
  EXPECT_EQ(win_get_status_bar(0, &current, &low, &high), -1);
  EXPECT_EQ(high, -1);
  // Filled over empty: the first `current` columns show the filled picture.
  ASSERT_EQ(win_start_status_bar(id, 0, "art\\pictures\\button_down.pcx",
                                 "art\\pictures\\button_up.pcx", 70, 0, 30, 0),
            1);
  win_set_status_bar_fractions(0.25f, 0.75f);
  EXPECT_EQ(win_get_status_bar(0, &current, &low, &high), 10);
  EXPECT_EQ(high, 30);
  const uint8_t* buf = win_get_buf(id);
  // Shown raw: row 1 of the pictures is the shaded edge (4) in the filled,
  // sunken one and the light edge (3) in the empty one; the filled part
  // ends after column 9 of the bar.
  EXPECT_EQ(buf[31 * 100 + 79], 4);
  EXPECT_EQ(buf[31 * 100 + 80], 3);
  EXPECT_EQ(buf[31 * 100 + 99], 3);
  win_set_status_bar_progress(1.0f);
  EXPECT_EQ(win_get_status_bar(0, &current, &low, &high), 30);
  win_stop_status_bar();
  EXPECT_EQ(win_get_status_bar(0, &current, &low, &high), -1);
}

}  // namespace

namespace {

// The top row of the field's window each time the editor draws its cursor.
std::vector<std::string> field_rows;
int field_window = -1;
void record_row(int /*field*/) {
  std::string row;
  for (int x = 0; x < 20; ++x) row += win_get_buf(field_window)[x] == 200 ? '#' : '.';
  field_rows.push_back(row);
}

TEST_F(Widgets, TextWiderThanTheFieldScrollsToKeepTheCursorInView) {
  ASSERT_EQ(windowCreate("form", 0, 0, 100, 20, 3, 0), 0);
  windowSelect("form");
  field_window = windowGetCurrentHandle();
  // Four characters wide; the spaces show where the text stands.
  const int region = windowAddTextRegion(0, 0, 20, 0, kAlignLeft, 200, 3);
  char buffer[16] = "";
  const int field = windowAddInputField(region, buffer, 10, record_row);
  constexpr int kSdlSpace = 44;
  type({kSdlA, kSdlSpace, kSdlB, kSdlSpace, kSdlC, kSdlReturn});
  field_rows.clear();
  win_activate_input_field(field);
  EXPECT_STREQ(buffer, "a b c");
  ASSERT_FALSE(field_rows.empty());
  // After the fifth character: " b c" (a space glyph is blank, 4 wide,
  // then 1 of spacing), right-aligned, the cursor at the end (its column 19
  // blinks and is left out).
  EXPECT_EQ(field_rows.back().substr(0, 19), ".....####......####");
  // After the edit the field shows its start again, left-aligned.
  std::string row;
  for (int x = 0; x < 19; ++x) row += win_get_buf(field_window)[x] == 200 ? '#' : '.';
  EXPECT_EQ(row, "####......####.....");
}

}  // namespace
