// The rules' saved-game rows in the real program: a new game quick-saved
// with F6 writes the perk rows of the sample's three party-member types,
// the player statistics of a first-level character and the party of the
// player alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// The size a row's save logged ("Save function #N data size written: B").
long row_size(const std::string& out, int row) {
  const std::string key = "Save function #" + std::to_string(row) + " data size written: ";
  const size_t at = out.find(key);
  return at == std::string::npos ? -1 : std::stol(out.substr(at + key.size()));
}

int32_t word_at(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
  return int32_t(v);
}

}  // namespace

TEST(RulesRows, QuickSaveOfANewGame) {
  testsupport::GameRun game;
  e2e::new_game_screens(game, {{20500, "F6"}, {21500, "Return"}, {22000, "Return"}},
                        "DEBUGACTIVE=screen");
  const std::string out = game.output();
  ASSERT_EQ(testsupport::count_of(out, "LOADSAVE: Save name: data\\SAVEGAME\\SLOT01\\SAVE.DAT"), 1u)
      << out;
  EXPECT_EQ(row_size(out, 10), 3 * 119 * 4) << out;
  EXPECT_EQ(row_size(out, 13), 20) << out;
  EXPECT_EQ(row_size(out, 8), 16) << out;
  EXPECT_EQ(row_size(out, 15), 8) << out;
  EXPECT_EQ(row_size(out, 22), 216) << out;
  // Row 13 in the file: after the header and rows 0..12.
  const std::string key = "Save file header size written: ";
  const size_t at = out.find(key);
  ASSERT_NE(at, std::string::npos);
  long offset = std::stol(out.substr(at + key.size()));
  for (int row = 0; row < 13; ++row) offset += row_size(out, row);
  const std::string slot =
      testsupport::read_file(game.game() / "data" / "SAVEGAME" / "SLOT01" / "SAVE.DAT");
  ASSERT_GE(slot.size(), size_t(offset + 20));
  EXPECT_EQ(word_at(slot, size_t(offset) + 4), 1) << "the level";
  EXPECT_EQ(word_at(slot, size_t(offset) + 8), 0) << "the experience";
  // Row 23, the party: the player alone, the item-script counter at its
  // start and the level states of types 1 and 2.
  ASSERT_EQ(row_size(out, 23), 8 * 4) << out;
  long party = offset;
  for (int row = 13; row < 23; ++row) party += row_size(out, row);
  ASSERT_GE(slot.size(), size_t(party + 32));
  EXPECT_EQ(word_at(slot, size_t(party)), 1) << "the entries";
  EXPECT_EQ(word_at(slot, size_t(party) + 4), 20000) << "the item-script counter";
  for (int word = 2; word < 8; ++word) EXPECT_EQ(word_at(slot, size_t(party) + 4 * word), 0);
}
