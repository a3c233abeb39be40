// Fuzz target: the saved block of custom AI packets as a load reads it,
// over the sample's packets and party-member types (the field bot's packet
// is custom): a refused block leaves the packets as they were, a taken one
// keeps every word setting within its list and, while it keeps its packet
// number (a block may renumber its packet), saves back to the bytes it read.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "rules/combat_ai.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "scratch.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"

namespace {

namespace fs = std::filesystem;

std::vector<AIPacket> sample_packets;

bool set_up_steps();
bool set_up() {
  const bool ok = set_up_steps();
  if (!ok) std::fprintf(stderr, "fuzz_ai_save: set-up failed\n");
  return ok;
}

bool set_up_steps() {
  const fs::path data = fs::path(fuzzscratch::folder()) / "data";
  std::error_code ec;
  fs::create_directories(data, ec);
  for (const char* part : {"proto", "text", "art", "data"}) {
    const fs::path from = fs::path(VL_SAMPLE_DIR) / part;
    if (fs::exists(from)) fs::copy(from, data / part, fs::copy_options::recursive, ec);
  }
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  config_set_string(&game_config, "system", "master_patches", data.c_str());
  config_set_value(&game_config, "preferences", "language_filter", 0);
  message_set_config(&game_config);
  if (db_init(data.c_str(), nullptr, nullptr, 0) != 0 || art_init() != 0) return false;
  if (stat_init() != 0 || perk_init() != 0 || proto_init() != 0) return false;
  if (partyMember_init() != 0 || combat_ai_init() != 0) return false;
  for (int i = 0; i < combat_ai_packet_count(); ++i)
    sample_packets.push_back(*combat_ai_packet_at(i));
  return !sample_packets.empty();
}

bool same_as_sample() {
  for (size_t i = 0; i < sample_packets.size(); ++i) {
    if (std::memcmp(combat_ai_packet_at(int(i)), &sample_packets[i], sizeof(AIPacket)) != 0)
      return false;
  }
  return true;
}

void restore_sample() {
  for (size_t i = 0; i < sample_packets.size(); ++i)
    *combat_ai_packet_at(int(i)) = sample_packets[i];
}

int sample_packets_custom_number() {
  for (const AIPacket& p : sample_packets) {
    if (p.disposition == 0) return p.packet_num;
  }
  return -1;
}

bool within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  restore_sample();
  if (!fuzzscratch::put("ai.bin", data, size)) return 0;
  XFile* stream = xfile_open_flags(fuzzscratch::file("ai.bin").c_str(), "rb", kXFileTrusted);
  if (stream == nullptr) return 0;
  const int result = combat_ai_load(stream);
  const long used = xfile_tell(stream);
  xfile_close(stream);
  if (result == -1) {
    // Only the packet that failed is kept whole; the sample has one custom packet.
    if (!same_as_sample()) __builtin_trap();
    return 0;
  }
  for (int i = 0; i < combat_ai_packet_count(); ++i) {
    const AIPacket* p = combat_ai_packet_at(i);
    if (!within(p->area_attack_mode, -1, 4) || !within(p->run_away_mode, -1, 5) ||
        !within(p->best_weapon, -1, 7) || !within(p->distance, -1, 4) ||
        !within(p->attack_who, -1, 4) || !within(p->chem_use, -1, 5)) {
      __builtin_trap();
    }
  }
  XFile* out = xfile_open_flags(fuzzscratch::file("ai.out").c_str(), "wb", kXFileTrusted);
  if (out == nullptr) return 0;
  const int saved = combat_ai_save(out);
  xfile_close(out);
  if (saved != 0) __builtin_trap();
  FILE* in = std::fopen(fuzzscratch::file("ai.out").c_str(), "rb");
  if (in == nullptr) return 0;
  std::string back;
  char chunk[256];
  for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), in)) > 0;) back.append(chunk, n);
  std::fclose(in);
  if (used < 0) __builtin_trap();
  const bool renumbered = size >= 4 && (data[0] != 0 || data[1] != 0 || data[2] != 0 ||
                                        data[3] != uint8_t(sample_packets_custom_number()));
  if (!renumbered &&
      (back.size() != size_t(used) || std::memcmp(back.data(), data, back.size()) != 0)) {
    __builtin_trap();
  }
  return 0;
}
