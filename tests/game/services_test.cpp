/*
 * Checks small game services one by one: text parsing, sorted arrays and their file form, memory
 * traps, the single-copy guard, disk space, the call counter, the allocator hooks and the fatal
 * error exit. The parsers share one convention, a cursor that each call moves along a writable
 * text, so consecutive calls depend on each other. The configuration, traps, guard and counter are
 * state of the whole process, so tests that use them in this process release or reset them before
 * they end. Code that ends the program runs in death-test children, whose debug output is sent to
 * standard error for matching.
 */
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/autorun.h"
#include "game/counter.h"
#include "game/diskspace.h"
#include "game/game.h"
#include "game/gmemory.h"
#include "game/sortarray.h"
#include "game/strparse.h"
#include "game/trap.h"
#include "game/version.h"
#include "platform/debug.h"
#include "platform/host/host.h"
#include "platform/mem.h"
#include "support/support.h"
#include "tools/sample/sample.h"

using testsupport::DebugCapture;

TEST(StrParse, IntsInAList) {
  char text[] = "10, 20,30";
  char* cursor = text;
  int value = -1;
  // The fourth entry stands for a call on exhausted text: it still returns 0, stores 0 and leaves
  // the cursor on the closing zero instead of stepping past it.
  const int expected[] = {10, 20, 30, 0};
  for (int want : expected) {
    EXPECT_EQ(strParseInt(&cursor, &value), 0);
    EXPECT_EQ(value, want);
  }
  EXPECT_EQ(*cursor, '\0');
  EXPECT_EQ(cursor, text + strlen("10, 20,30"));
  // The text is whole again after the temporary terminators.
  EXPECT_STREQ(text, "10, 20,30");
}

// Both a missing cursor and a cursor to no text count as success, and the caller's value keeps its
// 7.
TEST(StrParse, NullCursorDoesNothing) {
  int value = 7;
  EXPECT_EQ(strParseInt(nullptr, &value), 0);
  char* none = nullptr;
  EXPECT_EQ(strParseInt(&none, &value), 0);
  EXPECT_EQ(value, 7);
}

TEST(StrParse, StringsFromListAndFunction) {
  char text[] = "  Melee, Fire ,nothing";
  char* cursor = text;
  const char* list[] = {"fire", "melee"};
  int index = 99;
  // Leading blanks are skipped and case is ignored, so "  Melee" matches entry 1.
  EXPECT_EQ(strParseStrFromList(&cursor, &index, list, 2), 0);
  EXPECT_EQ(index, 1);
  // The rest of the text was lower-cased in place.
  EXPECT_STREQ(text, "  melee, fire ,nothing");
  // The token runs to the comma, blanks before it included.
  EXPECT_EQ(strParseStrFromList(&cursor, &index, list, 2), -1);
  // The token is "fire " with its trailing blank, which differs from "fire". A failed match stores
  // -1 but still moves the cursor past the comma, which is why the next call sees "nothing".
  EXPECT_EQ(index, -1);
  DebugCapture capture;
  // A lookup function returns 0 when it knows the word and stores the value itself; any other
  // result here means no match.
  auto lookup = [](const char* t, int* v) {
    if (strcmp(t, "nothing") == 0) {
      *v = 42;
      return 0;
    }
    return 1;
  };
  int value = 0;
  EXPECT_EQ(strParseStrFromFunc(&cursor, &value, lookup), 0);
  EXPECT_EQ(value, 42);
  char bad[] = "else";
  cursor = bad;
  EXPECT_EQ(strParseStrFromFunc(&cursor, &value, lookup), -1);
  EXPECT_EQ(value, -1);
  // The capture began before the successful lookup, so this exact text also shows that a match
  // logs nothing.
  EXPECT_EQ(capture.text(), "\nstrParseStrFromFunc Error: Couldn't find match for string: else!");
}

TEST(StrParse, StrIsCutToItsBuffer) {
  char text[] = "averylongword,next";
  char* cursor = text;
  char buffer[6];
  memset(buffer, 'x', sizeof(buffer));
  // Six bytes hold five characters and the closing zero. The cursor still passes the whole word,
  // so the cut-off rest is not taken for the next token.
  EXPECT_EQ(strParseStr(&cursor, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "avery");
  EXPECT_STREQ(cursor, "next");
}

TEST(StrParse, KeyInts) {
  char text[] = "min:5,max:9";
  char* cursor = text;
  int value = 0;
  // A key that does not match leaves the cursor in place, so a caller can try other keys on the
  // same token.
  EXPECT_EQ(strParseKeyInt(&cursor, "max", &value, ":"), -1);
  EXPECT_EQ(cursor, text);
  EXPECT_EQ(strParseKeyInt(&cursor, "min", &value, ":"), 0);
  EXPECT_EQ(value, 5);
  EXPECT_STREQ(cursor, "max:9");
  EXPECT_EQ(strParseKeyInt(&cursor, "max", &value, ":"), 0);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(strParseKeyInt(&cursor, "max", &value, ":"), -1);

  char any[] = "Range:12,,nosep";
  cursor = any;
  // Room for three characters and a zero. Cutting "range" does not disturb the number, which is
  // still read as 12 from the text after the separator.
  char key[4];
  EXPECT_EQ(strParseAnyKeyInt(&cursor, key, sizeof(key), &value, ":"), 0);
  EXPECT_STREQ(key, "ran");  // cut to the buffer
  EXPECT_EQ(value, 12);
  // A leading comma is skipped; a token without separator gives -1.
  EXPECT_EQ(strParseAnyKeyInt(&cursor, key, sizeof(key), &value, ":"), -1);
}

TEST(Version, Text) {
  char buffer[kVersionStringSize];
  EXPECT_STREQ(version_string(buffer), "VORLANE II 1.02 ");
}

TEST(SortArray, InsertFindRemove) {
  SortArray array;
  EXPECT_EQ(sortarray_create(&array, 0), -1);
  ASSERT_EQ(sortarray_create(&array, 2), 0);
  int index = -1;
  // A failed search still reports where the key would go, which is 0 in an empty array.
  EXPECT_EQ(sortarray_find_index(&array, 5, &index), -1);
  EXPECT_EQ(index, 0);
  // The keys arrive out of order and outnumber the initial capacity of 2, so this covers both
  // sorted insertion and growth.
  const int keys[] = {50, 10, 30, 40, 20};
  for (int k : keys) {
    SortRecord r{k, k * 2, k * 3};
    ASSERT_EQ(sortarray_insert(&array, &r), 0);
  }
  SortRecord dup{30, 0, 0};
  // Keys are unique: a second 30 is refused and the count stays at 5.
  EXPECT_EQ(sortarray_insert(&array, &dup), -1);
  EXPECT_EQ(array.count, 5);
  EXPECT_EQ(array.capacity, 8);  // 2 -> 4 -> 8
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array.records[i].key, (i + 1) * 10);
  EXPECT_EQ(sortarray_find_index(&array, 35, &index), -1);
  // 35 belongs between 30 at index 2 and 40 at index 3, so its insertion point is 3. A key above
  // all others, such as 60, gets the count itself, 5.
  EXPECT_EQ(index, 3);
  EXPECT_EQ(sortarray_find_index(&array, 60, &index), -1);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(sortarray_find_index(&array, 40, &index), 0);
  EXPECT_EQ(index, 3);
  ASSERT_NE(sortarray_find(&array, 20), nullptr);
  EXPECT_EQ(sortarray_find(&array, 20)->value2, 60);
  // A capacity of 4 is refused because it could not hold the five records present.
  EXPECT_EQ(sortarray_grow(&array, 4), -1);
  EXPECT_EQ(sortarray_remove(&array, 10), 0);
  EXPECT_EQ(sortarray_remove(&array, 10), -1);
  EXPECT_EQ(array.records[0].key, 20);

  SortArray copy;
  // The target needs no sortarray_create first. The copy takes over the spare capacity as well as
  // the records, and each array is freed on its own.
  ASSERT_EQ(sortarray_copy(&copy, &array), 0);
  EXPECT_EQ(copy.capacity, array.capacity);
  ASSERT_EQ(copy.count, 4);
  EXPECT_EQ(memcmp(copy.records, array.records, sizeof(SortRecord) * 4), 0);
  sortarray_free(&copy);
  sortarray_free(&array);
}

namespace fs = std::filesystem;

TEST(SortArray, FileRoundTripAndDamagedHeaders) {
  testsupport::TempDir dir;
  SortArray array;
  ASSERT_EQ(sortarray_create(&array, 4), 0);
  for (int k : {7, -3, 100}) {
    SortRecord r{k, k + 1, -k};
    sortarray_insert(&array, &r);
  }
  std::string path = (dir.path() / "array.bin").string();
  XFile* out = db_fopen_trusted(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(sortarray_write(out, &array), 0);
  // Closing comes before the file is read back through a plain stream, so that all written bytes
  // have reached it.
  db_fclose(out);

  // Big-endian: count, capacity, then key, value1, value2 per record.
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 8u + 3 * 12);
  // The lowest key comes first although 7 was inserted before it: count 3, capacity 4, then key -3
  // as FFFFFFFD, value1 -3 + 1 = -2 as FFFFFFFE, and value2 3.
  const uint8_t head[] = {0,    0,    0,    3,    0,    0,    0, 4, 0xFF, 0xFF,
                          0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0,    3};
  EXPECT_EQ(memcmp(bytes.data(), head, sizeof(head)), 0);

  XFile* back = db_fopen_trusted(path.c_str(), "rb");
  ASSERT_NE(back, nullptr);
  SortArray read;
  ASSERT_EQ(sortarray_read(back, &read), 0);
  db_fclose(back);
  EXPECT_EQ(read.count, 3);
  EXPECT_EQ(read.capacity, 4);
  EXPECT_EQ(memcmp(read.records, array.records, sizeof(SortRecord) * 3), 0);
  sortarray_free(&read);
  sortarray_free(&array);

  // Damaged headers are refused, never read past.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Count must lie between 0 and a positive capacity, and the file must hold the records it
  // promises. "short records" announces two, 24 bytes, but carries 8; "huge capacity" asks for
  // 2147483647 records of 12 bytes, a size that overflows 32 bits.
  const Case cases[] = {
      {"count above capacity", {0, 0, 0, 5, 0, 0, 0, 2}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2}},
      {"zero capacity", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"huge capacity", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF}},
      {"short records", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"short header", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    sample::write_file(path, c.bytes);
    XFile* f = db_fopen_trusted(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    SortArray damaged;
    EXPECT_EQ(sortarray_read(f, &damaged), -1) << c.name;
    // The array was never initialised, so a null pointer shows that a failed read sets it itself
    // and leaves the caller nothing to free.
    EXPECT_EQ(damaged.records, nullptr) << c.name;
    db_fclose(f);
  }
}

TEST(Trap, UntouchedTrapsPass) {
  static int32_t area[kTrapWords];
  ASSERT_GE(trap_add_static(area, "area"), 0);
  int heap = trap_add_heap();
  ASSERT_GE(heap, 0);
  char source[40] = "some block to watch";
  char copy[40];
  ASSERT_GE(trap_add_duplicate(copy, source, sizeof(source), "block"), 0);
  // Passing means simply returning, since a stomp would end the whole test program.
  trap_check_all(__LINE__, "services_test");
  // The pattern repeats over the whole area.
  EXPECT_EQ(memcmp(area, reinterpret_cast<const char*>(area) + 8, kTrapBytes - 8), 0);
  // source and copy live on this stack frame, so the traps are dropped before the test returns; a
  // later check must not compare dead memory.
  trap_clear_all();
  trap_init();
}

namespace {
// The debug output of a dying child, where the death test reads it.
int log_to_stderr(const char* text) {
  fputs(text, stderr);
  return 0;
}
}  // namespace

TEST(TrapDeathTest, StompsEndTheProgram) {
  // In this style each child starts the test program afresh and runs just its own statement. Traps
  // from other tests or blocks are therefore not registered there, and the numbers in the messages
  // start at 0.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static int32_t area[kTrapWords];
  // Flipping all bits of byte 100 changes it whatever the pattern holds, so the reported offset is
  // exactly 100.
  EXPECT_EXIT(
      {
        debug_register_func(log_to_stderr);
        trap_add_static(area, "scratch");
        reinterpret_cast<uint8_t*>(area)[100] ^= 0xFF;
        trap_check_all(42, "mymodule");
      },
      testing::ExitedWithCode(1),
      "TRAPPED A STOMP ERROR:\nStomp caught by check on line 42 of module mymodule.\n"
      "Data stomped was in trap scratch at an internal offset of 100.\nTrap size is 2048.\n");
  // The heap area is indexed in 4-byte words, so word 10 is reported as byte offset 40.
  EXPECT_EXIT(
      {
        debug_register_func(log_to_stderr);
        int n = trap_add_heap();
        trap_heap_area(n)[10] = 0;
        trap_check_all(7, "heapmod");
      },
      testing::ExitedWithCode(1),
      "Data stomped was in heap trap number 0 at an internal offset of 40.\n");
  // Here the watched source changes while the duplicate keeps the old 'c' at index 3; the check
  // compares the two and names that offset.
  EXPECT_EXIT(
      {
        debug_register_func(log_to_stderr);
        static char source[16] = "watched";
        static char copy[16];
        trap_add_duplicate(copy, source, sizeof(source), "dup");
        source[3] = 'X';
        trap_check_all(9, "dupmod");
      },
      testing::ExitedWithCode(1),
      "This is duplicate trap number 0 at an internal offset of 3.\nTrap size is 16.\n");
}

TEST(Autorun, SecondHolderIsRefused) {
  testsupport::TempDir dir;
  // Set before any lock is taken, so the lock files go to the temporary folder and cannot clash
  // with a game running on this machine.
  setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
  // Another copy holds the guard.
  int other = host_lock_acquire("QuillmarkGenericAutorunMutex");
  ASSERT_GT(other, 0);
  EXPECT_TRUE(fs::exists(dir.path() / "vorlane2-QuillmarkGenericAutorunMutex.lock"));
  // The lock is refused even to its own process while another handle holds it, which lets one
  // process play both copies.
  EXPECT_EQ(autorun_mutex_create(), 0);
  host_lock_release(other);
  // Now this copy is the only one.
  ASSERT_EQ(autorun_mutex_create(), 1);
  EXPECT_EQ(autorun_mutex_create(), 1);  // held already by this copy
  EXPECT_EQ(host_lock_acquire("QuillmarkGenericAutorunMutex"), 0);
  autorun_mutex_close();
  autorun_mutex_close();  // nothing held: nothing happens
  // Taking the guard directly again proves that closing released it.
  int again = host_lock_acquire("QuillmarkGenericAutorunMutex");
  EXPECT_GT(again, 0);
  host_lock_release(again);
}

TEST(DiskSpace, ReportsTheFreeKilobytes) {
  testsupport::TempDir dir;
  ASSERT_EQ(config_init(&game_config), 1);
  int kb = -1;
  ASSERT_EQ(diskspace_free_kb(&kb), 0);
  EXPECT_GE(kb, 0);
  int64_t bytes = host_free_disk_space(".");
  // Other programs may write to the disk between the two queries, so the figures may differ by
  // 65536 KB, which is 64 MB.
  EXPECT_NEAR(static_cast<double>(kb), static_cast<double>(bytes / 1024), 1024.0 * 64);
  // A configured folder that does not exist: the query fails.
  config_set_string(&game_config, "system", "patches", (dir.path() / "nowhere").c_str());
  EXPECT_EQ(diskspace_free_kb(&kb), -1);
  // The folder is looked up on each call, so a corrected setting works at once without a restart.
  config_set_string(&game_config, "system", "patches", dir.str().c_str());
  EXPECT_EQ(diskspace_free_kb(&kb), 0);
  config_exit(&game_config);
}

TEST(Counter, ReportsEvery256thCall) {
  // These are static because a lambda passed as a plain function pointer cannot capture local
  // variables.
  static int reports = 0;
  static double last_rate = 0;
  DebugCapture capture;
  counter_on([](double rate) {
    reports++;
    last_rate = rate;
  });
  EXPECT_EQ(capture.text(), "Turning on counter...\n");
  for (int i = 0; i < 255; ++i) counter_tick();
  EXPECT_EQ(reports, 0);
  // Let the processor clock run 30 ms before the 256th call.
  clock_t start = clock();
  // The clock counts processor time, so the wait has to compute instead of sleep; volatile keeps
  // the loop's work from being removed.
  volatile double x = 0;
  while (clock() - start < CLOCKS_PER_SEC * 3 / 100) x = x + 1.0;
  counter_tick();
  EXPECT_EQ(reports, 1);
  // 256 calls in about 0.03 s of clock.
  EXPECT_GT(last_rate, 256 / 0.2);
  // 0.03 s gives about 8533 calls a second. The limits, 1280 and 12800, leave more room below,
  // because a busy machine can only lengthen the interval.
  EXPECT_LT(last_rate, 256 / 0.02);
  counter_off();
  capture.clear();
  counter_on(nullptr);
  EXPECT_EQ(capture.text(), "");  // announced once only
  counter_off();
}

TEST(GameMemory, HooksReachThePlatformAllocator) {
  gmemory_init();
  MemStats before = mem_get_stats();
  void* p = gmemory_malloc(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mem_get_stats().blocks, before.blocks + 1);
  // Growing the block replaces it, so it still counts once; the duplicated string adds the second.
  // Counts are compared with the starting figure because other code may hold blocks already.
  p = gmemory_realloc(p, 200);
  char* s = gmemory_strdup("text");
  EXPECT_STREQ(s, "text");
  EXPECT_EQ(mem_get_stats().blocks, before.blocks + 2);
  gmemory_free(s);
  gmemory_free(p);
  EXPECT_EQ(mem_get_stats().blocks, before.blocks);
}

TEST(GameFatalErrorDeathTest, PrintsAndEndsWithOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only standard error is matched, so the child points standard output there too, flushing first
  // so that earlier buffered text stays out of the match. The dummy video driver lets the error
  // path run without a display.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The log and the printed text, both where the death test reads.
        debug_register_func(log_to_stderr);
        fflush(stdout);
        dup2(2, 1);
        game_fatal_error("Out of %s at %d", "luck", 7);
      },
      testing::ExitedWithCode(1),
      "\nOut of luck at 7\n\n\n\n\n   Out of luck at 7\n\n\n\n\n"
      "Error: Out of luck at 7\n");
}

TEST(StrParse, NumbersOutsideTheIntRangeAreHeld) {
  char text[] = "99999999999999999999,-99999999999999999999,12abc, x";
  char* cursor = text;
  int value = 0;
  // The first two numbers exceed even 64 bits and are held at the int limits instead of wrapping.
  // "12abc" yields its leading digits, and a word without digits yields 0.
  const int expected[] = {INT_MAX, INT_MIN, 12, 0};
  for (int want : expected) {
    strParseInt(&cursor, &value);
    EXPECT_EQ(value, want);
  }
}
