/*
 * Checks a run of the game against reviewed sounds and pictures, and builds the timed input that
 * drives such a run. For sound, a millisecond span is cut from a captured WAV as raw sample bytes,
 * then compared, measured or stored as the new reference. For new games, timed steps become event
 * text, the character choice is spliced in and later lines are shifted, the game runs, and its
 * numbered dumps are read back. Script patches go into the game's data folder, so they must be
 * written before the run starts.
 */
#include "e2e/golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/screen.h"
#include "support/support.h"
#include "tools/asm/asm.h"
#include "ui/intface.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(VL_SOURCE_DIR) / "tests/e2e/golden";

// The capture's layout as the host writes it.
constexpr size_t kWavHeader = 44;
constexpr int kFrameBytes = 4;  // two 16-bit samples
constexpr int kRate = 22050;

// Truncates to a whole frame before scaling to bytes, so an offset never splits a sample or swaps
// left and right: 10 ms gives 220 frames, byte 880. The product is 64-bit because 32 bits would
// overflow beyond about 97 seconds.
size_t byte_at_ms(int ms) { return size_t(int64_t(ms) * kRate / 1000) * kFrameBytes; }

// The bytes of the span, cut at the capture's end ("" when it is no capture).
std::string span_of(const std::string& wav, int from_ms, int to_ms) {
  if (wav.size() < kWavHeader || wav.compare(0, 4, "RIFF") != 0) return "";
  const std::string data = wav.substr(kWavHeader);
  // Both ends are clamped, so a span past the end comes back short or empty; callers that need it
  // whole must check the size.
  const size_t from = std::min(byte_at_ms(from_ms), data.size());
  const size_t to = std::min(byte_at_ms(to_ms), data.size());
  return to > from ? data.substr(from, to - from) : "";
}

// Joins two little-endian bytes, so FE FF reads as -2. The uint8_t casts stop a negative char from
// sign-extending over the high byte. The caller keeps 2 * i + 1 within the string.
int16_t sample_at(const std::string& bytes, size_t i) {
  return int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
}

// A span as a WAV file of its own, to listen to.
void write_wav(const fs::path& path, const std::string& pcm) {
  // The four zeros hold the place of the RIFF size, filled in at offset 4 once the total length is
  // known.
  std::string out = "RIFF0000WAVEfmt ";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
  };
  auto put16 = [&](uint16_t v) {
    out += char(v);
    out += char(v >> 8);
  };
  // The format chunk: 16 bytes long, PCM, two channels, the frame rate, 88200 bytes a second, 4
  // bytes a frame, 16 bits a sample.
  put32(16);
  put16(1);
  put16(2);
  put32(kRate);
  put32(kRate * kFrameBytes);
  put16(kFrameBytes);
  put16(16);
  out += "data";
  put32(uint32_t(pcm.size()));
  out += pcm;
  // The RIFF size leaves out its own tag and size field, hence 8 less than the whole.
  const uint32_t riff = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = char(riff >> (8 * i));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

}  // namespace

void expect_sound(const char* name, const std::string& wav, int from_ms, int to_ms) {
  const std::string got = span_of(wav, from_ms, to_ms);
  // A short capture stops here, before the update branch, so a truncated span can't become the
  // reference.
  ASSERT_EQ(got.size(), byte_at_ms(to_ms) - byte_at_ms(from_ms))
      << "the capture does not reach " << to_ms << " ms for " << name;
  const fs::path golden = kGolden / (std::string(name) + ".sound.gz");
  const char* update = std::getenv("VL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(testsupport::write_gzip(golden, got));
    write_wav(fs::current_path() / (std::string(name) + ".wav"), got);
    return;
  }
  const std::string want = testsupport::read_gzip(golden);
  // Equal sizes are what keep want[i] in range in the loop below.
  ASSERT_EQ(want.size(), got.size()) << "no reviewed sound " << golden;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    const size_t frame = i / kFrameBytes;
    // Only the first difference is reported. Byte 10, for example, lies in frame 2 and sample 5,
    // the right channel; i / 2 finds the sample whichever of its two bytes differs.
    ADD_FAILURE() << name << ": the sound differs first at frame " << frame << " ("
                  << from_ms + double(frame) * 1000 / kRate << " ms): " << sample_at(got, i / 2)
                  << ", not " << sample_at(want, i / 2);
    write_wav(fs::current_path() / (std::string(name) + ".got.wav"), got);
    return;
  }
}

// Peak, rms and sounding count both channels' samples separately, while ms counts frames. An empty
// span leaves all of them at zero.
SoundLevels sound_levels(const std::string& wav, int from_ms, int to_ms) {
  const std::string pcm = span_of(wav, from_ms, to_ms);
  SoundLevels levels;
  const size_t samples = pcm.size() / 2;
  levels.ms = double(pcm.size() / kFrameBytes) * 1000 / kRate;
  double sum = 0;
  for (size_t i = 0; i < samples; ++i) {
    // Widened to int so that the absolute value of -32768 fits.
    const int s = sample_at(pcm, i);
    levels.peak = std::max(levels.peak, std::abs(s));
    if (s != 0) ++levels.sounding;
    sum += double(s) * s;
  }
  levels.rms = samples > 0 ? std::sqrt(sum / double(samples)) : 0;
  return levels;
}

double sound_ms(const std::string& wav) {
  if (wav.size() < kWavHeader) return 0;
  return double((wav.size() - kWavHeader) / kFrameBytes) * 1000 / kRate;
}

void expect_screen(const char* name, const std::string& dump) {
  testsupport::expect_picture(kGolden, name, dump, testsupport::Picture::kDump,
                              testsupport::Compare::kAll, fs::current_path());
}

void expect_pixels(const char* name, const std::string& dump) {
  testsupport::expect_picture(kGolden, name, dump, testsupport::Picture::kDump,
                              testsupport::Compare::kPixels, fs::current_path());
}

std::string golden_pixels(const char* name) {
  const std::string dump = testsupport::read_gzip(kGolden / (std::string(name) + ".screen.gz"));
  return std::string(testsupport::dump_pixels(dump));
}

// Compares the first kBarY rows, at one byte a pixel. A dump too short to hold them makes the
// result false, so two empty dumps don't pass as equal.
bool same_map_pixels(const std::string& a, const std::string& b) {
  const size_t above_bar = size_t(testsupport::kScreenW) * kBarY;
  const std::string_view pa = testsupport::dump_pixels(a);
  const std::string_view pb = testsupport::dump_pixels(b);
  return pa.size() >= above_bar && pb.size() >= above_bar &&
         pa.substr(0, above_bar) == pb.substr(0, above_bar);
}

namespace {

// The script with `insert` put in before its first line after `after_ms`,
// and every line after `after_ms` moved by `by_ms`.
std::string moved_after(const std::string& events, int after_ms, int by_ms,
                        const std::string& insert) {
  std::string out;
  bool inserted = false;
  size_t at = 0;
  while (at < events.size()) {
    size_t end = events.find('\n', at);
    if (end == std::string::npos) end = events.size();
    const std::string line = events.substr(at, end - at);
    // Steps over the newline; after a last line that has none, this passes the end and stops the
    // loop.
    at = end + 1;
    char* rest = nullptr;
    const long ms = std::strtol(line.c_str(), &rest, 10);
    // A line without a leading number has no time to move and is copied as it stands. The bound is
    // inclusive, so an event exactly at after_ms stays put.
    if (rest == line.c_str() || ms <= after_ms) {
      out += line + "\n";
      continue;
    }
    if (!inserted) out += insert;
    inserted = true;
    // rest still starts with the space after the number, so only the time changes: moved by 2048,
    // "8500 dump x" becomes "10548 dump x".
    out += std::to_string(ms + by_ms) + rest + "\n";
  }
  // With no later line to go before, the insert still goes in, at the end.
  if (!inserted) out += insert;
  return out;
}

}  // namespace

std::string shifted_after(const std::string& events, int after_ms, int by_ms) {
  return moved_after(events, after_ms, by_ms, "");
}

std::string taking_first_premade(const std::string& events, int later_ms) {
  // The 'N' press and its release stay; 'T' follows once the selection
  // stands (it is read after the fades), the rest moves.
  constexpr int kKeyUpMs = kNewGameStartMs + 50;
  // The release at 3050 is the last line left in place. The inserted 'T' at 3100 is not itself
  // shifted, while a step at 8500 lands at 10548, or at 10898 with a later_ms of 350.
  return moved_after(events, kKeyUpMs, kPremadeDelayMs + later_ms,
                     testsupport::key_press(kKeyUpMs + 50, "T"));
}

// Resets dumps but writes last only when there is a step, so the caller must give last a starting
// value.
std::string step_events(const testsupport::GameRun& game, const TimedSteps& steps,
                        const std::string& prefix, int* dumps, int* last) {
  std::string events;
  *dumps = 0;
  for (const auto& [at, what] : steps) {
    // Tested first because "dump" has no space and would otherwise be taken for a key name.
    if (what == "dump") {
      events += std::to_string(at) + " dump " +
                (game.dir() / (prefix + std::to_string((*dumps)++))).string() + "\n";
    } else if (what.find(' ') != std::string::npos) {
      events += std::to_string(at) + " " + what + "\n";
    } else {
      events += testsupport::key_press(at, what);
    }
    *last = at;
  }
  return events;
}

std::vector<std::string> read_dumps(const testsupport::GameRun& game, const std::string& prefix,
                                    int dumps) {
  std::vector<std::string> out;
  for (int i = 0; i < dumps; ++i) {
    out.push_back(testsupport::read_file(game.dir() / (prefix + std::to_string(i))));
  }
  return out;
}

// Each of the three steps contains a space, so step_events passes them through as event lines.
// They are appended in time order, and a following step should come after at + 150.
void add_click(TimedSteps& steps, int at, int x, int y) {
  steps.push_back({at, "move " + std::to_string(x) + " " + std::to_string(y)});
  steps.push_back({at + 100, "button 1 down"});
  steps.push_back({at + 150, "button 1 up"});
}

std::vector<std::string> new_game_screens(const testsupport::GameRun& game,
                                          const std::vector<std::pair<int, std::string>>& steps,
                                          const std::string& env, int later_ms) {
  int dumps = 0;
  // The starting value counts when steps is empty: the leaving keys then follow the 'N' press.
  int last = kNewGameStartMs;
  std::string events =
      testsupport::key_press(kNewGameStartMs, "N") + step_events(game, steps, "map", &dumps, &last);
  // A separate statement, because last is only final once step_events has returned. These keys are
  // timed like the steps and move with them below.
  events += testsupport::key_press(last + 500, "F10") +
            testsupport::key_press(last + 700, "Return") + testsupport::key_press(last + 1200, "E");
  auto result = game.run("", taking_first_premade(events, later_ms), env);
  // A non-fatal check, since gtest's ASSERT macros need a void function; the dumps are read even
  // after a failed run.
  EXPECT_EQ(result.code, 0) << result.err;
  return read_dumps(game, "map", dumps);
}

// The entry code jumps to init, which sets up and stops; the given procedure runs body inside its
// own frame. The body must end with a newline, as pop_to_base is appended straight after it. A
// fatal failure returns only from this function, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop too.
void patch_script(const testsupport::GameRun& game, const std::string& name,
                  const std::string& procedure, const std::string& body) {
  const std::string source =
      ".entry\n  push @init\n  jmp\n.code\n"
      ".proc no_p_proc body=noop\n.proc start body=noop\n"
      ".proc " +
      procedure +
      " body=proc\n"
      "init:\n  set_global\n  stop\n"
      "noop:\n  push_base\n  pop_to_base\n  pop_base\n  pop_return\n"
      "proc:\n  push_base\n" +
      body + "  pop_to_base\n  pop_base\n  pop_return\n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vlasm::assemble(source, bytes, error)) << error;
  fs::create_directories(game.game() / "data" / "scripts");
  // The temporary stream closes at the end of this statement, so the script is flushed before a
  // game can start. Binary mode keeps the bytes untranslated.
  std::ofstream(game.game() / "data" / "scripts" / (name + ".int"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void patch_temple_map_script(const testsupport::GameRun& game, const std::string& enter_body) {
  patch_script(game, "vlmap", "map_enter_p_proc", enter_body);
}

}  // namespace e2e
