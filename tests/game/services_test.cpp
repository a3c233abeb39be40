#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "game/sortarray.h"
#include "game/strparse.h"
#include "game/version.h"
#include "support/support.h"

using testsupport::DebugCapture;

TEST(StrParse, IntsInAList) {
  char text[] = "10, 20,30";
  char* cursor = text;
  int value = -1;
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
  EXPECT_EQ(strParseStrFromList(&cursor, &index, list, 2), 0);
  EXPECT_EQ(index, 1);
  // The rest of the text was lower-cased in place.
  EXPECT_STREQ(text, "  melee, fire ,nothing");
  // The token runs to the comma, blanks before it included.
  EXPECT_EQ(strParseStrFromList(&cursor, &index, list, 2), -1);
  EXPECT_EQ(index, -1);
  DebugCapture capture;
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
  EXPECT_EQ(capture.text(), "\nstrParseStrFromFunc Error: Couldn't find match for string: else!");
}

TEST(StrParse, StrIsCutToItsBuffer) {
  char text[] = "averylongword,next";
  char* cursor = text;
  char buffer[6];
  memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(strParseStr(&cursor, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "avery");
  EXPECT_STREQ(cursor, "next");
}

TEST(StrParse, KeyInts) {
  char text[] = "min:5,max:9";
  char* cursor = text;
  int value = 0;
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
  EXPECT_EQ(sortarray_find_index(&array, 5, &index), -1);
  EXPECT_EQ(index, 0);
  const int keys[] = {50, 10, 30, 40, 20};
  for (int k : keys) {
    SortRecord r{k, k * 2, k * 3};
    ASSERT_EQ(sortarray_insert(&array, &r), 0);
  }
  SortRecord dup{30, 0, 0};
  EXPECT_EQ(sortarray_insert(&array, &dup), -1);
  EXPECT_EQ(array.count, 5);
  EXPECT_EQ(array.capacity, 8);  // 2 -> 4 -> 8
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array.records[i].key, (i + 1) * 10);
  EXPECT_EQ(sortarray_find_index(&array, 35, &index), -1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(sortarray_find_index(&array, 60, &index), -1);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(sortarray_find_index(&array, 40, &index), 0);
  EXPECT_EQ(index, 3);
  ASSERT_NE(sortarray_find(&array, 20), nullptr);
  EXPECT_EQ(sortarray_find(&array, 20)->value2, 60);
  EXPECT_EQ(sortarray_grow(&array, 4), -1);
  EXPECT_EQ(sortarray_remove(&array, 10), 0);
  EXPECT_EQ(sortarray_remove(&array, 10), -1);
  EXPECT_EQ(array.records[0].key, 20);

  SortArray copy;
  ASSERT_EQ(sortarray_copy(&copy, &array), 0);
  EXPECT_EQ(copy.capacity, array.capacity);
  ASSERT_EQ(copy.count, 4);
  EXPECT_EQ(memcmp(copy.records, array.records, sizeof(SortRecord) * 4), 0);
  sortarray_free(&copy);
  sortarray_free(&array);
}
