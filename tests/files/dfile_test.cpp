// .dat archives: directory reading and its checks, stored and deflated
// entries, seeking, text mode, wildcard matching and entry searches.
#include "files/dfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/support.h"
#include "tools/sample/dat.h"

namespace {

using sample::DatMember;
using sample::DatRecord;

// Builds small .dat images in memory, writes them to a temporary folder and checks what the reader
// makes of them. The fixture keeps the open archive in one field that its teardown closes, so a
// test that closes the archive itself must set that field back to null. Several tests run the same
// steps on a stored and on a deflated entry, so both read paths answer to the same expectations.
// Damage is made by patching a finished image or by assembling records that lie about their data.
// The wildcard matcher is checked alone from a table and again through the directory search.
std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The i / 13 term keeps the pattern from repeating every 256 bytes, as i * 7 alone would. Byte 0
// is 0, but byte 256 is (1792 + 19) & 0xFF = 19, so a read that lands a whole 256 bytes off still
// fails the comparison.
std::vector<uint8_t> pattern_bytes(size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; i++) out[i] = uint8_t((i * 7 + i / 13) & 0xFF);
  return out;
}

class DFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<uint8_t>& data) {
    std::string path = (dir_.path() / name).string();
    EXPECT_TRUE(sample::write_file(path, data));
    return path;
  }

  // Overwrites archive_ without closing what it held, so call it at most once in a test. On
  // failure the field is null and teardown has nothing to close.
  DatArchive* open(const std::vector<DatMember>& members) {
    archive_ = dfile_open_archive(write("t.dat", sample::build_dat(members)).c_str());
    return archive_;
  }

  // Runs before dir_ is destroyed, so the archive is closed before its temporary folder goes away.
  void TearDown() override {
    if (archive_ != nullptr) dfile_close_archive(archive_);
  }

  // The result is held in an int so that the end mark -1 stays apart from a byte 0xFF, which would
  // look the same once narrowed to char.
  std::string read_all_getc(DFileStream* s) {
    std::string out;
    int c;
    while ((c = dfile_getc(s)) != -1) out += char(c);
    return out;
  }

  testsupport::TempDir dir_;
  DatArchive* archive_ = nullptr;
};

TEST_F(DFileTest, StoredAndCompressedEntriesReadWhole) {
  std::vector<uint8_t> big = pattern_bytes(5000);
  ASSERT_NE(open({{"art\\stored.bin", big, false}, {"art\\packed.bin", big, true}}), nullptr);
  EXPECT_EQ(archive_->count, 2);
  for (const char* name : {"art\\stored.bin", "art\\packed.bin"}) {
    SCOPED_TRACE(name);
    DFileStream* s = dfile_open(archive_, name, "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(dfile_length(s), 5000);
    std::vector<uint8_t> got(5000);
    EXPECT_EQ(dfile_read(got.data(), 1, 5000, s), 5000u);
    EXPECT_EQ(got, big);
    EXPECT_EQ(dfile_tell(s), 5000);
    // Reading exactly up to the end does not set the end flag; it takes a read that comes up
    // short, as the one-byte read below does.
    EXPECT_EQ(dfile_eof(s), 0);
    uint8_t extra;
    EXPECT_EQ(dfile_read(&extra, 1, 1, s), 0u);
    EXPECT_EQ(dfile_eof(s), 1);
    EXPECT_EQ(dfile_close(s), 0);
  }
}

TEST_F(DFileTest, ReadingTheRestOfALargeCompressedEntry) {
  std::vector<uint8_t> data(200000);
  uint32_t x = 1;
  for (uint8_t& b : data) {
    // A linear congruential step; its low bits repeat after short periods, so the byte is taken
    // from bit 16 upward. With 23 possible values a byte still carries about 4.5 bits, which keeps
    // deflate from shrinking the data to almost nothing.
    x = x * 1103515245u + 12345u;
    b = uint8_t((x >> 16) % 23);  // packs to well over the input buffer
  }
  ASSERT_NE(open({{"big", data, true}}), nullptr);
  ASSERT_GT(archive_->entries[0].packed_length, 20000u);
  DFileStream* s = dfile_open(archive_, "big", "rb");
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> got(data.size());
  // The odd first length leaves the stream in the middle of its decoded data, so the large read
  // that follows has to continue from there and not from a fresh start.
  ASSERT_EQ(dfile_read(got.data(), 1, 777, s), 777u);
  ASSERT_EQ(dfile_read(got.data() + 777, 1, data.size() - 777, s), data.size() - 777);
  EXPECT_EQ(got, data);
  // The target lies behind the current position, 200000, and deflate data cannot be decoded
  // backward, so this covers the way back as well as the skip forward.
  EXPECT_EQ(dfile_seek(s, 150000, 0), 0);
  EXPECT_EQ(dfile_getc(s), data[150000]);
  dfile_rewind(s);
  // Clears the bytes of the first pass; without this a read that wrote nothing could still compare
  // equal.
  std::fill(got.begin(), got.end(), 0);
  // Size and count are swapped here: one item of 200000 bytes, so success is 1 and not the byte
  // count.
  ASSERT_EQ(dfile_read(got.data(), data.size(), 1, s), 1u);
  EXPECT_EQ(got, data);
  dfile_close(s);
}

TEST_F(DFileTest, LookupIgnoresCaseAndWritesAreRefused) {
  ASSERT_NE(open({{"Maps\\Town.MAP", bytes("abc"), false}}), nullptr);
  DFileStream* s = dfile_open(archive_, "maps\\town.map", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(dfile_putc('x', s), -1);
  EXPECT_EQ(dfile_puts("x", s), -1);
  EXPECT_EQ(dfile_printf(s, "x"), -1);
  EXPECT_LT(dfile_write("xy", 1, 2, s), 2u);
  dfile_close(s);
  EXPECT_EQ(dfile_open(archive_, "MAPS\\TOWN.MAP", "wb"), nullptr);
  EXPECT_EQ(dfile_open(archive_, "maps\\other.map", "rb"), nullptr);
  EXPECT_NE(dfile_find_entry(archive_, "MAPS\\town.map"), nullptr);
}

TEST_F(DFileTest, UnsortedDirectoryMissesSomeNames) {
  std::vector<DatMember> members;
  // The names go in descending order. A lookup that halves a sorted range would meet \"c\" in the
  // middle and turn the wrong way for the others. The archive still has to open; the check below
  // asks just that at least one name is missed.
  for (const char* n : {"e", "d", "c", "b", "a"}) members.push_back({n, bytes(n), false});
  archive_ = dfile_open_archive(write("u.dat", sample::build_dat(members, true)).c_str());
  ASSERT_NE(archive_, nullptr);
  int found = 0;
  for (const char* n : {"a", "b", "c", "d", "e"}) found += dfile_find_entry(archive_, n) != nullptr;
  EXPECT_LT(found, 5);
}

TEST_F(DFileTest, SeeksInStoredAndCompressedEntries) {
  std::vector<uint8_t> data = pattern_bytes(3000);
  ASSERT_NE(open({{"s", data, false}, {"c", data, true}}), nullptr);
  for (const char* name : {"s", "c"}) {
    SCOPED_TRACE(name);
    DFileStream* s = dfile_open(archive_, name, "rb");
    ASSERT_NE(s, nullptr);
    // Forward, backward, relative and from the end; each read checks the bytes.
    struct Step {
      long offset;
      int origin;
      long expect_pos;
    };
    // The getc after each seek moves the position on by one, and the relative steps count from
    // there: after 100 the stream stands at 101, so +50 gives 151; after 1500 it stands at 1501,
    // so -1000 gives 501. Origin 2 counts from the end, 3000 - 1 = 2999.
    for (Step st : {Step{2000, 0, 2000}, Step{100, 0, 100}, Step{50, 1, 151}, Step{-1, 2, 2999},
                    Step{1500, 0, 1500}, Step{-1000, 1, 501}}) {
      ASSERT_EQ(dfile_seek(s, st.offset, st.origin), 0);
      EXPECT_EQ(dfile_tell(s), st.expect_pos);
      EXPECT_EQ(dfile_getc(s), data[size_t(st.expect_pos)]);
    }
    // Out of range targets fail and leave the stream usable.
    long before = dfile_tell(s);
    // The length itself is no valid target: an entry of 3000 bytes takes offsets 0 to 2999. The
    // next two calls try a negative target and an unknown origin.
    EXPECT_EQ(dfile_seek(s, 3000, 0), 1);
    EXPECT_EQ(dfile_seek(s, -5, 0), 1);
    EXPECT_EQ(dfile_seek(s, 0, 7), 1);
    EXPECT_EQ(dfile_tell(s), before);
    dfile_rewind(s);
    std::vector<uint8_t> again(3000);
    EXPECT_EQ(dfile_read(again.data(), 3000, 1, s), 1u);
    EXPECT_EQ(again, data);
    dfile_close(s);
  }
}

TEST_F(DFileTest, TenByteEntryEdges) {
  ASSERT_NE(open({{"ten", bytes("0123456789"), false}}), nullptr);
  DFileStream* s = dfile_open(archive_, "ten", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(dfile_seek(s, 10, 0), 1);
  EXPECT_EQ(dfile_seek(s, 9, 0), 0);
  EXPECT_EQ(dfile_tell(s), 9);
  dfile_rewind(s);
  EXPECT_EQ(dfile_getc(s), '0');
  // A push-back comes first, once, and read counts it.
  EXPECT_EQ(dfile_ungetc('Z', s), 'Z');
  // There is room for one pushed-back character; the second is refused and leaves the 'Z' in
  // place.
  EXPECT_EQ(dfile_ungetc('Y', s), -1);
  char buf[16] = {};
  // The 'Z' and the nine bytes '1' to '9' make 10. Asking for 16 runs past the end, which sets the
  // end flag, and the zeroed buffer supplies the terminator for the string check.
  EXPECT_EQ(dfile_read(buf, 1, 16, s), 10u);
  EXPECT_STREQ(buf, "Z123456789");
  EXPECT_EQ(dfile_eof(s), 1);
  EXPECT_EQ(dfile_read(buf, 1, 1, s), 0u);
  dfile_close(s);
}

TEST_F(DFileTest, ReadReturnsWholeItemsAvailable) {
  ASSERT_NE(open({{"s", bytes("abcdefghij"), false}, {"c", pattern_bytes(10), true}}), nullptr);
  for (const char* name : {"s", "c"}) {
    DFileStream* s = dfile_open(archive_, name, "rb");
    ASSERT_NE(s, nullptr);
    char buf[12];
    EXPECT_EQ(dfile_read(buf, 4, 3, s), 2u);  // 10 bytes: two whole items of 4
    EXPECT_EQ(dfile_eof(s), 1);
    // The two bytes left over after the second item were used up by the read above and are not
    // handed out again.
    EXPECT_EQ(dfile_read(buf, 1, 1, s), 0u);
    dfile_close(s);
  }
}

TEST_F(DFileTest, TextModeReadsCrLfAsLf) {
  // Byte positions for the seeks below: A 0, CR 1, LF 2, B 3, CR 4, C 5, CR 6. It holds one CR LF
  // pair, a CR before another letter and a CR as the last byte; in text mode just the pair shrinks
  // to a line feed.
  std::vector<uint8_t> text = bytes("A\r\nB\rC\r");
  ASSERT_NE(open({{"s.txt", text, false}, {"c.txt", text, true}}), nullptr);
  for (const char* name : {"s.txt", "c.txt"}) {
    SCOPED_TRACE(name);
    DFileStream* t = dfile_open(archive_, name, "rt");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(read_all_getc(t), "A\nB\rC\r");
    dfile_close(t);
    t = dfile_open(archive_, name, "rt");
    char line[16];
    ASSERT_NE(dfile_gets(line, sizeof(line), t), nullptr);
    EXPECT_STREQ(line, "A\n");
    ASSERT_NE(dfile_gets(line, sizeof(line), t), nullptr);
    EXPECT_STREQ(line, "B\rC\r");
    EXPECT_EQ(dfile_gets(line, sizeof(line), t), nullptr);
    // Seeks land on the byte asked for, also between a CR and its LF, and
    // after a CR whose next byte was looked at.
    ASSERT_EQ(dfile_seek(t, 2, 0), 0);
    EXPECT_EQ(dfile_tell(t), 2);
    EXPECT_EQ(dfile_getc(t), '\n');
    EXPECT_EQ(dfile_getc(t), 'B');
    EXPECT_EQ(dfile_getc(t), '\r');
    ASSERT_EQ(dfile_seek(t, 6, 0), 0);
    EXPECT_EQ(dfile_tell(t), 6);
    EXPECT_EQ(dfile_getc(t), '\r');
    ASSERT_EQ(dfile_seek(t, 1, 0), 0);
    EXPECT_EQ(dfile_getc(t), '\n');
    // Block reads never translate; relative seeks are refused in text mode.
    dfile_rewind(t);
    // The refused seek must not move the stream, since the read below expects all 7 raw bytes from
    // the start.
    EXPECT_EQ(dfile_seek(t, 1, 1), 1);
    char raw[8] = {};
    EXPECT_EQ(dfile_read(raw, 1, 7, t), 7u);
    EXPECT_EQ(std::string(raw, 7), std::string("A\r\nB\rC\r"));
    dfile_close(t);
    DFileStream* b = dfile_open(archive_, name, "rb");
    EXPECT_EQ(read_all_getc(b), "A\r\nB\rC\r");
    dfile_close(b);
  }
}

TEST_F(DFileTest, CorruptCompressedDataSetsTheErrorState) {
  std::vector<DatRecord> records;
  std::vector<uint8_t> image =
      sample::build_dat({{"c", pattern_bytes(4000), true}}, false, &records);
  // Damage the deflate data in the middle.
  ASSERT_GT(records[0].packed_length, 24u);
  // The entry's packed data starts at byte 0 of the image, so i counts packed bytes. The first and
  // last 8 stay intact. The length check above keeps the unsigned subtraction from wrapping and
  // leaves at least 9 bytes to damage.
  for (size_t i = 8; i < records[0].packed_length - 8; i++) image[i] ^= 0x5A;
  archive_ = dfile_open_archive(write("bad.dat", image).c_str());
  ASSERT_NE(archive_, nullptr);
  DFileStream* s = dfile_open(archive_, "c", "rb");
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> got(4000);
  // The open succeeds because the damage shows up only on decoding. The read then reports 0 items,
  // and the error state makes later reads and seeks fail until it is cleared.
  EXPECT_EQ(dfile_read(got.data(), 1, 4000, s), 0u);
  EXPECT_EQ(dfile_error(s), 1);
  EXPECT_EQ(dfile_getc(s), -1);
  EXPECT_EQ(dfile_seek(s, 10, 0), 1);
  dfile_clearerr(s);
  EXPECT_EQ(dfile_error(s), 0);
  dfile_close(s);
}

TEST_F(DFileTest, DamagedArchivesAreRefusedWithADebugLine) {
  std::vector<uint8_t> data = bytes("0123456789");
  // Arguments are name, flags (1 for a deflated entry, 0 for a stored one), full length, packed
  // length and offset. The assembler takes them as given, so a record can claim more than the 10
  // data bytes present.
  auto rec = [](std::string name, uint8_t flags, uint32_t len, uint32_t packed, uint32_t off) {
    return DatRecord{std::move(name), flags, len, packed, off};
  };
  std::vector<uint8_t> good = sample::dat_assemble(data, {rec("a", 0, 10, 10, 0)});
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"stored data past the directory", sample::dat_assemble(data, {rec("a", 0, 11, 11, 0)})});
  cases.push_back({"offset outside", sample::dat_assemble(data, {rec("a", 0, 4, 4, 0xFFFFFFF0u)})});
  cases.push_back({"packed length outside", sample::dat_assemble(data, {rec("a", 1, 5, 200, 0)})});
  cases.push_back({"empty name", sample::dat_assemble(data, {rec("", 0, 1, 1, 0)})});
  cases.push_back(
      {"zero byte in name", sample::dat_assemble(data, {rec(std::string("a\0b", 3), 0, 1, 1, 0)})});
  cases.push_back({"archive size larger than the file",
                   sample::dat_assemble(data, {rec("a", 0, 1, 1, 0)}, 100000)});
  {
    std::vector<uint8_t> img = good;
    // Entry count far beyond the directory.
    size_t count_at = img.size() - 8 - (sample::dat_directory({rec("a", 0, 10, 10, 0)}).size());
    img[count_at + 3] = 0x7F;
    cases.push_back({"entry count", img});
  }
  {
    std::vector<uint8_t> img = good;
    size_t name_len_at =
        img.size() - 8 - (sample::dat_directory({rec("a", 0, 10, 10, 0)}).size()) + 4;
    img[name_len_at + 2] = 0x10;  // a name of about a megabyte
    cases.push_back({"name length", img});
  }
  {
    std::vector<uint8_t> img = good;
    img[img.size() - 8] = 0xFF;  // directory size beyond the file
    img[img.size() - 7] = 0xFF;
    cases.push_back({"directory size", img});
  }
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
  {
    std::vector<uint8_t> img = good;
    // Drops the trailer and the last 3 directory bytes. The new trailer gives the full directory
    // size and then the true file size; the + 4 counts the size word still to be added, so the two
    // calls must stay in this order.
    img.resize(img.size() - 8 -
               3);  // cut inside the directory, then a trailer that still claims it
    sample::put_le32(img, uint32_t(sample::dat_directory({rec("a", 0, 10, 10, 0)}).size()));
    sample::put_le32(img, uint32_t(img.size() + 4));
    cases.push_back({"directory cut short", img});
  }

  // The undamaged image has to open, which shows that the refusals below come from the damage and
  // not from the way the images are assembled.
  ASSERT_NE((archive_ = dfile_open_archive(write("good.dat", good).c_str())), nullptr);
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].what);
    testsupport::DebugCapture capture;
    std::string path = write("bad" + std::to_string(i) + ".dat", cases[i].image);
    DatArchive* a = dfile_open_archive(path.c_str());
    EXPECT_EQ(a, nullptr);
    if (a != nullptr) dfile_close_archive(a);
    // The 6-byte truncated image falls under this limit and may be refused without a debug line;
    // the other cases are longer and must log one.
    if (cases[i].image.size() >= 12) {
      EXPECT_NE(capture.text().find("refused as an archive"), std::string::npos);
    }
  }
}

TEST_F(DFileTest, ClosingTheArchiveClosesItsStreams) {
  ASSERT_NE(open({{"a", bytes("1"), false}, {"b", pattern_bytes(100), true}}), nullptr);
  // The streams are dropped without a close on purpose, two of them on the same entry, to leave
  // the cleanup to the archive.
  ASSERT_NE(dfile_open(archive_, "a", "rb"), nullptr);
  ASSERT_NE(dfile_open(archive_, "b", "rb"), nullptr);
  ASSERT_NE(dfile_open(archive_, "b", "rt"), nullptr);
  EXPECT_EQ(dfile_close_archive(archive_), 0);  // no leaks under the sanitizer
  archive_ = nullptr;
}

TEST(Wildcard, Cases) {
  struct Case {
    const char* pattern;
    const char* name;
    int match;
  };
  // In a pattern, '!' matches one character other than the one after it, a backtick takes the next
  // character literally, and brackets match one character of a set, or outside it after '!'. An
  // ill-formed pattern gives 0 like a plain mismatch.
  const Case cases[] = {
      {"*.map", "maps\\a.map", 1},  // the star crosses folder separators
      {"*.MAP", "maps\\a.map", 1},  // letters ignore case
      {"maps\\*.map", "maps\\a.map", 1},
      {"*.map", "a.mapx", 0},
      {"?", "a", 1},
      {"?", "", 0},
      {"a?c", "abc", 1},
      {"a?c", "ac", 0},
      {"*", "", 0},  // an empty name matches only an empty pattern
      {"", "", 1},
      {"a!b", "ac", 1},
      {"a!b", "ab", 0},
      {"a!", "ab", 0},  // ill-formed
      {"[abc]x", "Bx", 1},
      {"[a-c]x", "dx", 0},
      {"[A-C]x", "bx", 1},
      {"[!a-c]x", "dx", 1},
      {"[!a-c]x", "ax", 0},
      {"a[!b]", "a", 0},  // a set never matches the end of the name
      {"[abc", "a", 0},   // unclosed set
      {"[a-]", "a", 0},   // range end missing
      {"`*", "*", 1},
      {"`*", "a", 0},
      {"a`", "a", 0},  // ill-formed
      {"[`]]", "]", 1},
      {"\x1a.txt", "readme.txt", 1},
      {"\x1a", "a.b", 0},  // character 26 stops at a dot
      {"\x1a.b", "a.b", 1},
      {"*a*b*c", "xaxbxc", 1},
      {"*a*b*c", "xaxcxb", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match)
        << "pattern '" << c.pattern << "' name '" << c.name << "'";
  }
  EXPECT_EQ(wildcard_match(nullptr, "a"), 0);
  EXPECT_EQ(wildcard_match("a", nullptr), 0);
  EXPECT_EQ(wildcard_valid("ok[a-z]`x"), 1);
  EXPECT_EQ(wildcard_valid("[a-`"), 0);
  // Many stars against a long name that almost matches: answered at once.
  std::string stars;
  // Twenty stars over 200 equal letters can be split in a huge number of ways. A matcher that
  // retried them all would not finish in practical time, since no 'b' ever ends the search.
  for (int i = 0; i < 20; i++) stars += "*a";
  EXPECT_EQ(wildcard_match((stars + "*b").c_str(), std::string(200, 'a').c_str()), 0);
  EXPECT_EQ(wildcard_match((stars + "*").c_str(), std::string(200, 'a').c_str()), 1);
}

TEST_F(DFileTest, FindFirstAndNextWalkTheDirectory) {
  std::string long_name = "maps\\" + std::string(300, 'q') + ".map";
  ASSERT_NE(open({{"maps\\a.map", bytes("1"), false},
                  {"maps\\b.MAP", bytes("2"), false},
                  {"text\\c.msg", bytes("3"), false},
                  {long_name, bytes("4"), false}}),
            nullptr);
  DFileFind find;
  std::vector<std::string> names;
  for (int ok = dfile_find_first(archive_, &find, "*.map"); ok;
       ok = dfile_find_next(archive_, &find)) {
    EXPECT_LT(std::strlen(find.name), sizeof(find.name));
    names.push_back(find.name);
  }
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "maps\\a.map");
  EXPECT_EQ(names[1], "maps\\b.MAP");
  // The full name has 309 characters and loses its \".map\" in the cut, yet it is found, so the
  // match runs on the whole name and not on the shortened copy in the record.
  EXPECT_EQ(names[2], long_name.substr(0, 259));  // cut to the record
  dfile_find_close(archive_, &find);
  EXPECT_EQ(dfile_find_first(archive_, &find, "*.frm"), 0);
  // A pattern too long for the record finds nothing rather than something else.
  std::string long_pattern = std::string(300, '*');
  EXPECT_EQ(dfile_find_first(archive_, &find, long_pattern.c_str()), 0);
}

TEST_F(DFileTest, ManyStreamsOnOneArchive) {
  std::vector<uint8_t> data = pattern_bytes(2048);
  ASSERT_NE(open({{"c", data, true}}), nullptr);
  DFileStream* a = dfile_open(archive_, "c", "rb");
  DFileStream* b = dfile_open(archive_, "c", "rb");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (size_t i = 0; i < 2048; i += 512) {
    EXPECT_EQ(dfile_getc(a), data[i]);
    // The last round asks for offset 2048, the entry's length, and is refused. Stream b has not
    // moved meanwhile and must still read from 0, so the two streams share no position.
    EXPECT_EQ(dfile_seek(a, long(i + 512), 0), i + 512 < 2048 ? 0 : 1);
  }
  std::vector<uint8_t> got(2048);
  EXPECT_EQ(dfile_read(got.data(), 1, 2048, b), 2048u);
  EXPECT_EQ(got, data);
  dfile_close(a);
  dfile_close(b);
}

}  // namespace
