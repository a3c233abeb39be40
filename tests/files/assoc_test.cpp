// Sorted string-keyed arrays and their file form.
#include "files/assoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the keys in their stored order, so a test can compare the whole ordering at once.
std::vector<std::string> keys_of(const AssocArray& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.count; i++) out.push_back(a.entries[i].key);
  return out;
}

// The keys go in backwards, key9 with value 0 down to key0 with value 9, so the order seen
// afterwards comes from the array and not from the calls.
TEST(Assoc, InsertKeepsOrderAndGrows) {
  AssocArray a;
  ASSERT_EQ(assoc_init(&a, 10, sizeof(int), nullptr), 0);
  for (int i = 0; i < 10; i++) {
    int v = i;
    std::string key = "key" + std::to_string(9 - i);
    ASSERT_EQ(assoc_insert(&a, key.c_str(), &v), 0);
  }
  // Ten entries fill the array exactly without growing it; the eleventh makes it grow, from 10 to
  // 22.
  EXPECT_EQ(a.capacity, 10);
  int v = 42;
  ASSERT_EQ(assoc_insert(&a, "Key10", &v), 0);
  EXPECT_EQ(a.capacity, 22);
  EXPECT_EQ(a.count, 11);
  EXPECT_EQ(keys_of(a).front(), "key0");
  EXPECT_EQ(keys_of(a)[2], "Key10");  // "key1" < "Key10" < "key2" with case folded
  // A key present in another letter case is refused and nothing changes.
  EXPECT_EQ(assoc_insert(&a, "KEY3", &v), -1);
  EXPECT_EQ(a.count, 11);
  int index = -5;
  // key3 went in at i = 6, so reading 6 here shows that the refused insert did not overwrite the
  // datum with 42.
  EXPECT_EQ(assoc_find(&a, "KEY3", &index), 0);
  EXPECT_EQ(*static_cast<int*>(a.entries[index].datum), 6);
  EXPECT_EQ(assoc_search(&a, "nothing"), -1);
  EXPECT_EQ(assoc_free(&a), 0);
  EXPECT_EQ(a.signature, 0u);
  EXPECT_EQ(assoc_insert(&a, "x", nullptr), -1);  // no signature any more
}

// The index is written on a miss too: it is then the place where the key would go to keep the
// order.
TEST(Assoc, FindReportsTheInsertionIndex) {
  AssocArray a;
  ASSERT_EQ(assoc_init(&a, 0, 0, nullptr), 0);
  int index = -5;
  EXPECT_EQ(assoc_find(&a, "m", &index), -1);
  EXPECT_EQ(index, 0);
  for (const char* k : {"b", "d", "f"}) ASSERT_EQ(assoc_insert(&a, k, nullptr), 0);
  struct Case {
    const char* key;
    int found;
    int index;
  };
  // Between b, d and f, "c" misses at 1, "D" hits d at 1 whatever its case, and "g" misses at 3,
  // the count, one past the last entry.
  for (Case c : {Case{"a", -1, 0}, Case{"b", 0, 0}, Case{"c", -1, 1}, Case{"D", 0, 1},
                 Case{"e", -1, 2}, Case{"g", -1, 3}}) {
    EXPECT_EQ(assoc_find(&a, c.key, &index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  EXPECT_EQ(a.entries[0].datum, nullptr);
  assoc_free(&a);
}

TEST(Assoc, DeleteToEmptyAndReuse) {
  AssocArray a;
  ASSERT_EQ(assoc_init(&a, 1, sizeof(double), nullptr), 0);
  double d = 2.5;
  ASSERT_EQ(assoc_insert(&a, "only", &d), 0);
  EXPECT_EQ(assoc_delete(&a, "missing"), -1);
  EXPECT_EQ(assoc_delete(&a, "ONLY"), 0);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(assoc_insert(&a, "again", &d), 0);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(assoc_resize(&a, 0), -1);  // below the count
  EXPECT_EQ(assoc_resize(&a, 5), 0);
  assoc_free(&a);
}

// The datum is saved as exactly eight characters, so 7 becomes 00000007. A value needing more
// makes fprintf return more than 8, which counts as a failure.
int write_int(FILE* f, void* datum, size_t, int) {
  int v = *static_cast<int*>(datum);
  return std::fprintf(f, "%08d", v) == 8 ? 0 : -1;
}

int read_int(FILE* f, void* datum, size_t, int) {
  // The ninth byte stays zero and ends the text for atoi.
  char text[9] = {};
  if (std::fread(text, 1, 8, f) != 8) return -1;
  *static_cast<int*>(datum) = std::atoi(text);
  return 0;
}

// Runs once with the raw bytes of the ints and once through the callbacks; seven entries in an
// array begun at capacity 2 make it grow before it is saved.
TEST(Assoc, SaveAndLoadRoundTrip) {
  for (bool with_funcs : {false, true}) {
    SCOPED_TRACE(with_funcs);
    AssocFuncs funcs = {read_int, write_int, nullptr, nullptr, nullptr};
    AssocArray a;
    ASSERT_EQ(assoc_init(&a, 2, sizeof(int), with_funcs ? &funcs : nullptr), 0);
    for (int i = 0; i < 7; i++) {
      int v = i * 1000 + 7;
      ASSERT_EQ(assoc_insert(&a, ("k" + std::to_string(i)).c_str(), &v), 0);
    }
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(assoc_save(f, &a, 0), 0);
    // The header is big-endian: count, capacity, data size.
    std::rewind(f);
    unsigned char head[12];
    ASSERT_EQ(std::fread(head, 1, 12, f), 12u);
    // Bytes 3, 7 and 11 are the lowest of their big-endian words, enough for values this small.
    EXPECT_EQ(head[3], 7);
    EXPECT_EQ(head[7], uint8_t(a.capacity));
    EXPECT_EQ(head[11], 4);
    // The reserved word does not matter.
    std::fseek(f, 12, SEEK_SET);
    std::fputc(0x55, f);
    // C requires repositioning between writing to and reading from the same stream; this also puts
    // the load back at the header.
    std::rewind(f);
    AssocArray b;
    // Begun with data size 0: the size of 4 has to come from the file for the data to be read
    // back. The callbacks are not in the file, so they are given again.
    ASSERT_EQ(assoc_init(&b, 0, 0, with_funcs ? &funcs : nullptr), 0);
    ASSERT_EQ(assoc_load(f, &b, 0), 0);
    EXPECT_EQ(keys_of(b), keys_of(a));
    for (int i = 0; i < b.count; i++)
      EXPECT_EQ(*static_cast<int*>(b.entries[i].datum), i * 1000 + 7);
    std::fclose(f);
    assoc_free(&a);
    assoc_free(&b);
  }
}

TEST(Assoc, NoDataWritesNoDatumBytes) {
  AssocArray a;
  ASSERT_EQ(assoc_init(&a, 4, 0, nullptr), 0);
  ASSERT_EQ(assoc_insert(&a, "ab", "ignored"), 0);
  EXPECT_EQ(a.entries[0].datum, nullptr);
  FILE* f = std::tmpfile();
  ASSERT_EQ(assoc_save(f, &a, 0), 0);
  // A header of four words, one length byte and the two letters of "ab" make 19 bytes, with no
  // terminator and no datum.
  EXPECT_EQ(std::ftell(f), 16 + 1 + 2);
  std::fclose(f);
  assoc_free(&a);
}

TEST(Assoc, DamagedFilesFail) {
  // Builds a file from three header words, a zero fourth word and whatever follows, high byte
  // first.
  auto image = [](uint32_t count, uint32_t capacity, uint32_t size, const std::string& tail) {
    std::string s;
    for (uint32_t v : {count, capacity, size, 0u}) {
      for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
    }
    return s + tail;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  };
  // The length bytes stand in literals of their own, since "\x05ab" would read as one long hex
  // escape. The two-byte header needs its explicit length because a plain literal would end at the
  // first zero.
  const Case cases[] = {
      {"count above capacity", image(5, 2, 0, ""), -1},
      {"key cut short", image(1, 1, 0, std::string("\x05") + "ab"), -1},
      {"datum cut short", image(1, 1, 4, std::string("\x01") + "a" + "xy"), -1},
      {"huge capacity", image(1, 0x7FFFFFFF, 0, ""), -1},
      {"header cut short", std::string("\x00\x00", 2), -1},
      {"empty", image(0, 0, 0, ""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = std::tmpfile();
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::rewind(f);
    AssocArray a;
    ASSERT_EQ(assoc_init(&a, 3, 0, nullptr), 0);
    EXPECT_EQ(assoc_load(f, &a, 0), c.result);
    // Even after a failed load the array must be consistent enough to be freed.
    EXPECT_LE(a.count, a.capacity);
    assoc_free(&a);
    std::fclose(f);
  }
}

// The search resumes after the index it is given, so -1 starts at the first entry, and -1 comes
// back when no match is left.
TEST(Assoc, FindPrefix) {
  AssocArray a;
  ASSERT_EQ(assoc_init(&a, 8, 0, nullptr), 0);
  for (const char* k : {"sword", "sword (rusty)", "sword/TL", "swordfish", "sword [old]"}) {
    ASSERT_EQ(assoc_insert(&a, k, nullptr), 0);
  }
  std::vector<std::string> hits;
  int i = assoc_find_prefix(&a, "SWORD", -1);
  while (i != -1) {
    hits.push_back(a.entries[i].key);
    i = assoc_find_prefix(&a, "SWORD", i);
  }
  // Hits come in sorted order: space sorts before '/', and '(' before '['. "swordfish" is left
  // out, as a letter follows the prefix there.
  EXPECT_EQ(hits, (std::vector<std::string>{"sword", "sword (rusty)", "sword [old]", "sword/TL"}));
  assoc_free(&a);
}

}  // namespace
