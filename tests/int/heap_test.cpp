// The value stacks and the string heap: sharing, splitting, collection,
// reference counts, limits.
#include <cstring>

#include "script_fixture.h"

using namespace scripttest;

namespace {

class Heap : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    p = load(".proc start\nstart:\n  exit\n", "heap.int", false);
  }
  void TearDown() override {
    programFree(p);
    ScriptTest::TearDown();
  }
  // Adds a text of n - 1 characters (an entry of n bytes for even n) and
  // frees it by a collection.
  uint32_t freeBlockOf(int n) {
    uint32_t offset = programAddString(p, std::string(size_t(n - 1), 'q').c_str());
    programCollectStrings(p);
    EXPECT_EQ(heapLen(p, offset), -n);
    return offset;
  }
  Program* p = nullptr;
};

TEST_F(Heap, AllocationCases) {
  struct Case {
    const char* what;
    int freeBlock;        // size of the one free block made first, 0 for none
    const char* text;     // the text then added
    bool reusesBlock;     // the entry takes the free block's place
    int entryLength;      // its length
    int followingLength;  // the length word after its text area (INT32_MIN: the end marker)
  };
  const Case cases[] = {
      {"two letters into an empty heap", 0, "ab", false, 4, -32768},
      // The edge case's reading: 8 bytes for 4 are split, leaving a free
      // block of 0 bytes.
      {"split of an 8-byte block", 8, "abc", true, 4, 0},
      {"a 6-byte block is taken whole", 6, "abc", true, 6, -32768},
      {"a block of exactly the size is passed over", 4, "abc", false, 4, -32768},
      {"a larger block leaves the rest free", 20, "abc", true, 4, -12},
  };
  for (const Case& c : cases) {
    programFree(p);
    p = load(".proc start\nstart:\n  exit\n", "heap.int", false);
    uint32_t block = c.freeBlock != 0 ? freeBlockOf(c.freeBlock) : 0;
    uint32_t offset = programAddString(p, c.text);
    EXPECT_EQ(offset == block, c.reusesBlock) << c.what;
    EXPECT_EQ(heapLen(p, offset), c.entryLength) << c.what;
    EXPECT_EQ(heapRef(p, offset), 0) << c.what;
    int16_t following;
    std::memcpy(&following, p->stringHeap + 4 + offset + uint32_t(c.entryLength), 2);
    EXPECT_EQ(following, c.followingLength) << c.what;
    EXPECT_STREQ(programGetString(p, VT_HEAP_STRING, offset), c.text) << c.what;
  }
}

TEST_F(Heap, EqualTextsAreShared) {
  uint32_t a = programAddString(p, "ab");
  uint32_t b = programAddString(p, "ab");
  EXPECT_EQ(a, b);
  EXPECT_EQ(heapLen(p, a), 4);
  uint32_t c = programAddString(p, "abc");
  EXPECT_NE(c, a);
  EXPECT_EQ(programAddString(p, "abc"), c);
}

TEST_F(Heap, CollectionFreesUnreferencedEntriesThenMergesNeighbours) {
  uint32_t first = programAddString(p, std::string(99, 'a').c_str());    // 100 bytes
  uint32_t second = programAddString(p, std::string(199, 'b').c_str());  // 200 bytes
  uint32_t kept = programAddString(p, "kept");
  programPushValue(p, kept);
  programPushType(p, VT_HEAP_STRING);
  EXPECT_EQ(heapRef(p, kept), 1);
  programCollectStrings(p);
  EXPECT_EQ(heapLen(p, first), -100);
  EXPECT_EQ(heapLen(p, second), -200);
  programCollectStrings(p);
  EXPECT_EQ(heapLen(p, first), -304);
  EXPECT_EQ(heapLen(p, kept), 6);
  EXPECT_STREQ(programGetString(p, VT_HEAP_STRING, kept), "kept");
}

TEST_F(Heap, ReferenceCountsFollowPushesAndReleases) {
  uint32_t s = programAddString(p, "text");
  programPushValue(p, s);
  programPushType(p, VT_HEAP_STRING);
  programReturnPushValue(p, s);
  programReturnPushType(p, VT_HEAP_STRING);
  EXPECT_EQ(heapRef(p, s), 2);
  programReturnPopType(p);  // drops the reference of the value below
  programReturnPopValue(p);
  EXPECT_EQ(heapRef(p, s), 1);
  ScriptValue v = programPopArg(p);
  EXPECT_EQ(v.value, s);
  EXPECT_EQ(heapRef(p, s), 0);
  programReleaseString(p, VT_HEAP_STRING, s);
  EXPECT_NE(debug.text().find("Reference count zero for text!\n"), std::string::npos);
  // The text stays readable until the next collection.
  EXPECT_STREQ(programGetString(p, VT_HEAP_STRING, s), "text");
}

TEST_F(Heap, StoringIntoALocalMovesTheReference) {
  programFree(p);
  p = load(R"(
.proc start
start:
  push 0
  push_base
  push 0         ; local 0
  push "a"
  push "1"
  add
  push 0
  store          ; local 0 = "a1"
  push "b"
  push "2"
  add
  push 0
  store          ; local 0 = "b2", "a1" released
  push 0
  fetch
  push 0
  fetch
  stop
)",
           "heap.int", false);
  programExecute(p, -1);
  ASSERT_EQ(p->flags & kProgError, 0) << debug.text();
  ScriptValue local = cell(p, p->frameBase);
  EXPECT_EQ(text(p, local), "b2");
  EXPECT_EQ(heapRef(p, local.value), 3);  // the local and two fetched copies
  // "a1" had no reference left, so the end of the run freed it.
  EXPECT_EQ(heapLen(p, 4), -4);
}

TEST_F(Heap, StackLimits) {
  uint8_t buffer[kStackSize] = {};
  int32_t pos = 4091;
  pushLongStack(buffer, &pos, 1);  // 4095 in use: the most a stack holds
  EXPECT_EQ(pos, 4095);
  pushShortStack(buffer, &pos, 1);
  EXPECT_EQ(pos, 4095);
  EXPECT_NE(debug.text().find("pushShortStack: Stack overflow."), std::string::npos);
  pos = 4092;
  pushLongStack(buffer, &pos, 1);
  EXPECT_EQ(pos, 4092);
  pos = 1;
  EXPECT_EQ(popLongStack(buffer, &pos), 0u);
  EXPECT_NE(debug.text().find("\nStack underflow long."), std::string::npos);
  EXPECT_EQ(popShortStack(buffer, &pos), 0u);
  EXPECT_NE(debug.text().find("\nStack underflow short."), std::string::npos);

  // A script that keeps pushing ends in error, its stack intact.
  Program* q = load(".proc start\nstart:\n  push 1\n  push @start\n  jmp\n", "deep.int", false);
  programExecute(q, -1);
  EXPECT_TRUE(q->flags & kProgError);
  EXPECT_LT(q->dataPos, kStackSize);
  programFree(q);
}

TEST_F(Heap, TextsLongerThanAnEntryAreRefused) {
  std::string huge(40000, 'z');
  uint32_t offset = programAddString(p, huge.c_str());
  EXPECT_NE(debug.text().find("String too long for the string heap"), std::string::npos);
  EXPECT_STREQ(programGetString(p, VT_HEAP_STRING, offset), "");
  uint32_t largest = programAddString(p, std::string(32765, 'y').c_str());
  EXPECT_EQ(heapLen(p, largest), 32766);

  // Concatenation past the limit is a run-time error of the script.
  std::string src =
      ".proc start\nstart:\n  push \"" + std::string(20000, 'x') + "\"\n  dup\n  add\n  stop\n";
  Program* q = load(src, "long.int", false);
  programExecute(q, -1);
  EXPECT_TRUE(q->flags & kProgError);
  programFree(q);
}

}  // namespace
