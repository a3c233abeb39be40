// Streams over the search list: patch folders before archives, case of
// stored names, gzip files, listings, typed values, progress, and the
// confinement of names from data.
#include "files/db.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/support.h"
#include "tools/sample/dat.h"

namespace {

namespace fs = std::filesystem;

// Archive entries are passed to sample::write_dat as byte vectors. The copy has the string's exact
// length, with no terminating zero.
std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Reads the disk directly, past the stream layer under test, so that the stored bytes can be
// checked, for example the header of a gzip file. A file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads from the current position until db_fread returns 0. With an element size of 1 the result
// is a byte count, so a short last piece is appended in full. It needs no length beforehand, which
// matters for gzip streams. The caller keeps the stream and closes it.
std::string read_stream(XFile* s) {
  std::string out;
  char buf[256];
  size_t n;
  while ((n = db_fread(buf, 1, sizeof(buf), s)) > 0) out.append(buf, n);
  return out;
}

std::string read_name(const char* name) {
  XFile* s = db_fopen(name, "rb");
  if (s == nullptr) return "<none>";
  std::string out = read_stream(s);
  db_fclose(s);
  return out;
}

// A game folder inside a temp folder, made the current folder for the test.
class DbTest : public ::testing::Test {
 protected:
  // The game folder lies one level below the temporary folder, so a test can put files beside it
  // that are outside the data folders. It is made current because the tests name their archives
  // and folders relative to it.
  void SetUp() override {
    game_ = tmp_.path() / "game";
    fs::create_directories(game_);
    old_cwd_ = fs::current_path();
    fs::current_path(game_);
  }
  // The search list, the progress callback, the remembered names and the current folder outlive a
  // test object, so each is undone here. Names remembered from one temporary folder would
  // otherwise be carried into the next test.
  void TearDown() override {
    db_exit();
    db_register_callback(nullptr, 0);
    xfile_forget_names();
    fs::current_path(old_cwd_);
  }
  // The ASSERT needs a function returning void, and on failure it leaves only put(), not the
  // calling test.
  void put(const fs::path& rel, const std::string& text) {
    ASSERT_TRUE(sample::write_file(game_ / rel, text));
  }

  testsupport::TempDir tmp_;
  fs::path game_;
  fs::path old_cwd_;
};

TEST_F(DbTest, PatchFolderWinsOverTheArchive) {
  ASSERT_TRUE(
      sample::write_dat(game_ / "master.dat", {{"text\\both.txt", bytes("archive copy"), true},
                                               {"text\\only.txt", bytes("only archived"), false}}));
  put("data/text/both.txt", "patch copy");
  // The archive is added first and the patch folder after it. The path added last is searched
  // first, which is why the loose copy wins.
  ASSERT_EQ(db_init("master.dat", nullptr, "data", 1), 0);
  EXPECT_EQ(read_name("text\\both.txt"), "patch copy");
  EXPECT_EQ(read_name("TEXT\\ONLY.TXT"), "only archived");
  EXPECT_EQ(read_name("text\\none.txt"), "<none>");
  // Writes go to the patch folder, never into the archive.
  XFile* w = db_fopen("text\\only.txt", "wb");
  ASSERT_NE(w, nullptr);
  // The name exists only in the archive at this point, yet opening it for writing gives a plain
  // file. The read at the end then finds that file ahead of the archive entry.
  EXPECT_EQ(w->kind, XFILE_PLAIN);
  db_fputs("rewritten", w);
  db_fclose(w);
  EXPECT_EQ(slurp(game_ / "data/text/only.txt"), "rewritten");
  EXPECT_EQ(read_name("text\\only.txt"), "rewritten");
}

TEST_F(DbTest, SearchOrderOfTheGameStartUp) {
  ASSERT_TRUE(sample::write_dat(game_ / "master.dat", {{"a.txt", bytes("master"), false}}));
  ASSERT_TRUE(sample::write_dat(game_ / "critter.dat", {{"a.txt", bytes("critter"), false},
                                                        {"b.txt", bytes("critter"), false}}));
  put("mpatch/b.txt", "master patch");
  ASSERT_EQ(db_init("master.dat", nullptr, "mpatch", 1), 0);
  ASSERT_EQ(db_init("critter.dat", nullptr, "cpatch", 1), 0);  // a missing patch folder is made
  EXPECT_TRUE(fs::is_directory(game_ / "cpatch"));
  EXPECT_EQ(read_name("a.txt"), "critter");
  // A patch folder outranks only what was added before it. mpatch holds b.txt too, but critter.dat
  // came later and is searched first.
  EXPECT_EQ(read_name("b.txt"), "critter");
  std::vector<std::string> order;
  // The lambda captures nothing, so it can serve as a plain function pointer; the vector travels
  // through the user argument. Returning 1 lets the walk go on.
  xfile_for_each_path(
      [](const char* p, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(p);
        return 1;
      },
      &order);
  EXPECT_EQ(order, (std::vector<std::string>{"cpatch", "critter.dat", "mpatch", "master.dat"}));
  // Adding a present path again moves it to the head instead of adding it twice.
  EXPECT_EQ(xfile_add_path("MPATCH"), 1);
  EXPECT_EQ(read_name("b.txt"), "master patch");
  order.clear();
  xfile_for_each_path(
      [](const char* p, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(p);
        return 1;
      },
      &order);
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], "mpatch");
  // A first path that is neither an archive nor a usable folder fails.
  put("plain.txt", "x");
  // A folder cannot be made below plain.txt because that is a regular file.
  EXPECT_EQ(db_init("plain.txt/sub", nullptr, nullptr, 0), -1);
}

// A missing archive (a name ending in ".dat", in any letter case) is never
// made a folder: the start-up fails instead, and the file can be put back.
TEST_F(DbTest, AMissingArchiveIsNeverMadeAFolder) {
  for (const char* name : {"master.dat", "CRITTER.DAT", "data\\misspelt.Dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(db_init(name, nullptr, "patches", 1), -1);
    EXPECT_EQ(xfile_add_path(name), 0);
    std::string disk = name;
    // On disk a backslash is an ordinary character in a name, so without this step the check would
    // look for a file that could not be there anyway.
    std::replace(disk.begin(), disk.end(), '\\', '/');
    EXPECT_FALSE(fs::exists(game_ / disk));
  }
  // Folders are still made where they will be searched.
  EXPECT_EQ(db_init("data", nullptr, "patches", 1), 0);
  EXPECT_TRUE(fs::is_directory(game_ / "data"));
  EXPECT_TRUE(fs::is_directory(game_ / "patches"));
}

TEST_F(DbTest, MixedCasePathsResolveOnDisk) {
  put("data/ART/items/Sword.frm", "sword");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  EXPECT_EQ(read_name("art\\Items\\SWORD.FRM"), "sword");
  EXPECT_EQ(read_name("Art\\ITEMS\\sword.frm"), "sword");  // second time from the remembered names
  char out[256];
  // The result has three values: 1 when the whole path exists, 0 when the last part is new, and -1
  // when the buffer is too small. With 0 the existing folders still get their disk spelling and
  // the new part stays as asked. "data/ART/items/new.frm" needs 23 bytes with its terminator, so 5
  // cannot hold it.
  EXPECT_EQ(xfile_resolve_case("data\\art\\ITEMS\\sword.FRM", out, sizeof(out)), 1);
  EXPECT_STREQ(out, "data/ART/items/Sword.frm");
  EXPECT_EQ(xfile_resolve_case("data\\art\\ITEMS\\new.frm", out, sizeof(out)), 0);
  EXPECT_STREQ(out, "data/ART/items/new.frm");
  EXPECT_EQ(xfile_resolve_case("data\\art\\ITEMS\\new.frm", out, 5), -1);
  // A new file goes into the folders that exist, in their spelling.
  XFile* w = db_fopen("ART\\ITEMS\\shield.frm", "wb");
  ASSERT_NE(w, nullptr);
  db_fclose(w);
  EXPECT_TRUE(fs::exists(game_ / "data/ART/items/shield.frm"));
  // A file just made is found in another spelling, also when the folder's
  // time did not change (a coarse file-system clock; set back here).
  for (int i = 0; i < 3; i++) {
    fs::path folder = game_ / "data/ART/items";
    auto folder_time = fs::last_write_time(folder);
    std::string made = "ART\\ITEMS\\NEW" + std::to_string(i) + ".FRM";
    XFile* f = db_fopen(made.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    db_fputs("n", f);
    db_fclose(f);
    // With the old time restored, finding the new file cannot depend on the folder looking newer
    // than it did before.
    fs::last_write_time(folder, folder_time);
    std::string asked = "art\\items\\new" + std::to_string(i) + ".frm";
    EXPECT_EQ(read_name(asked.c_str()), "n") << asked;
  }
  // The size starts at a value no file has, so the 5 bytes of "sword" must come from the call. The
  // result is 0 when found and -1 when absent.
  int size = -1;
  EXPECT_EQ(db_dir_entry("art\\items\\sword.frm", &size), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(db_dir_entry("art\\items\\axe.frm", &size), -1);
}

TEST_F(DbTest, GzipFilesReadTransparentlyAndWriteBackAsGzip) {
  fs::create_directories(game_ / "data/maps");
  std::string original = "compressed map contents\n";
  // Nothing in the name town.sav says that the file is compressed, yet the stream layer must open
  // it as gzip.
  gzFile gz = gzopen((game_ / "data/maps/town.sav").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, original.data(), unsigned(original.size()));
  gzclose(gz);
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);

  XFile* r = db_fopen("maps\\town.sav", "rb");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, XFILE_GZIP);
  // A gzip stream reports a length of 0, not its unpacked size. Code that sizes a buffer or ends a
  // loop by db_filelength would see an empty file, so such streams must be read until db_fread
  // returns 0.
  EXPECT_EQ(db_filelength(r), 0);
  EXPECT_EQ(read_stream(r), original);
  db_fclose(r);

  XFile* w = db_fopen("maps\\town.sav", "wb");
  ASSERT_NE(w, nullptr);
  // The file being replaced decides the format: town.sav was gzip and is written as gzip again,
  // while a new file, such as v.bin in a later test, is written plain.
  EXPECT_EQ(w->kind, XFILE_GZIP);
  EXPECT_EQ(db_fwrite_int(w, 0x01020304), 0);
  EXPECT_EQ(db_fprintf(w, "%s %d", "saved", 7), 7);
  db_fclose(w);
  // Read only after db_fclose. The first two bytes are the gzip signature, which shows that the
  // data was really compressed and not just read back alike.
  std::string raw = slurp(game_ / "data/maps/town.sav");
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(uint8_t(raw[0]), 0x1F);
  EXPECT_EQ(uint8_t(raw[1]), 0x8B);
  // The integer is stored with its high byte first, followed by the 7 characters of "saved 7". The
  // last hex escape ends at 's', which is no hex digit.
  EXPECT_EQ(read_name("maps\\town.sav"), std::string("\x01\x02\x03\x04saved 7"));
  // db_read_to_buf reads a gzip file to its end, within the buffer.
  char buf[11];
  // The file unpacks to 4 + 7 = 11 bytes. A buffer of exactly 11 is enough, so no room for a
  // terminator is needed; one of 10 fails.
  EXPECT_EQ(db_read_to_buf("maps\\town.sav", buf, sizeof(buf)), 0);
  EXPECT_EQ(db_read_to_buf("maps\\town.sav", buf, 10), -1);
}

TEST_F(DbTest, ReadingAndWritingPlainTextFiles) {
  // The text mixes three endings: "\r\n" is read as "\n", a bare "\n" stays, and the lone "\r" at
  // the end of the file is kept.
  put("data/t.txt", "one\r\ntwo\nthree\r");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  XFile* t = db_fopen("t.txt", "rt");
  ASSERT_NE(t, nullptr);
  char line[32];
  ASSERT_NE(db_fgets(line, sizeof(line), t), nullptr);
  EXPECT_STREQ(line, "one\n");
  // Taking one character before the next line shows that db_fgetc and db_fgets share one position:
  // the line goes on with "wo".
  EXPECT_EQ(db_fgetc(t), 't');
  ASSERT_NE(db_fgets(line, sizeof(line), t), nullptr);
  EXPECT_STREQ(line, "wo\n");
  ASSERT_NE(db_fgets(line, sizeof(line), t), nullptr);
  EXPECT_STREQ(line, "three\r");
  EXPECT_EQ(db_fgets(line, sizeof(line), t), nullptr);
  EXPECT_NE(db_feof(t), 0);
  db_rewind(t);
  EXPECT_EQ(db_feof(t), 0);
  EXPECT_EQ(db_ungetc('Q', t), 'Q');
  EXPECT_EQ(db_filelength(t), 15);  // asking for the length keeps the push-back
  EXPECT_EQ(db_fgetc(t), 'Q');
  // Rewinding also clears the end-of-file state, as checked above. The length of 15 counts the
  // bytes on disk, 5 + 4 + 6, including the "\r" that text reading drops.
  db_rewind(t);
  EXPECT_EQ(db_ftell(t), 0);
  EXPECT_EQ(db_filelength(t), 15);
  db_fclose(t);
}

TEST_F(DbTest, TypedValuesAreBigEndian) {
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  XFile* w = db_fopen("v.bin", "wb");
  ASSERT_NE(w, nullptr);
  const int ints[2] = {-2, 0x11223344};
  const uint16_t shorts[2] = {0xABCD, 1};
  const uint8_t small[2] = {9, 8};
  EXPECT_EQ(db_fwrite_byte(w, 0x7F), 0);
  EXPECT_EQ(db_fwrite_short(w, 0x1234), 0);
  EXPECT_EQ(db_fwrite_int(w, 0x0A0B0C0D), 0);
  EXPECT_EQ(db_fwrite_int_bytewise(w, -1), 0);
  EXPECT_EQ(db_fwrite_float(w, 1.5f), 0);
  // The same two integers are written by three functions, and the reads below do not pair each
  // writer with its namesake. They succeed only if all three lay out the bytes alike.
  EXPECT_EQ(db_fwrite_int_count(w, ints, 2), 0);
  EXPECT_EQ(db_fwrite_int_count_bytewise(w, ints, 2), 0);
  EXPECT_EQ(db_fwrite_int_count_each(w, ints, 2), 0);
  EXPECT_EQ(db_fwrite_short_count(w, shorts, 2), 0);
  EXPECT_EQ(db_fwrite_byte_count(w, small, 2), 0);
  // 1 + 2 + 4 + 4 + 4 bytes of single values, 24 for the three integer lists, 4 for the shorts and
  // 2 for the bytes make 45.
  EXPECT_EQ(db_filelength(w), 45);  // bytes still buffered count
  db_fclose(w);
  std::string raw = slurp(game_ / "data/v.bin");
  ASSERT_EQ(raw.size(), 1u + 2 + 4 + 4 + 4 + 24 + 4 + 2);
  EXPECT_EQ(raw.substr(0, 7), std::string("\x7F\x12\x34\x0A\x0B\x0C\x0D", 7));
  // Offset 11 lies past the byte, the short and two integers. 1.5f has the bit pattern 3FC00000,
  // stored high byte first. The explicit length is needed because the expected string contains
  // zero bytes.
  EXPECT_EQ(raw.substr(11, 4), std::string("\x3F\xC0\x00\x00", 4));

  XFile* r = db_fopen("v.bin", "rb");
  ASSERT_NE(r, nullptr);
  uint8_t b;
  uint16_t s;
  int i;
  int arr[2];
  uint16_t sarr[2];
  uint8_t barr[2];
  EXPECT_EQ(db_fread_byte(r, &b), 0);
  EXPECT_EQ(b, 0x7F);
  EXPECT_EQ(db_fread_short(r, &s), 0);
  EXPECT_EQ(s, 0x1234);
  EXPECT_EQ(db_fread_int(r, &i), 0);
  EXPECT_EQ(i, 0x0A0B0C0D);
  EXPECT_EQ(db_fread_int(r, &i), 0);
  EXPECT_EQ(i, -1);
  // Reading the float as an integer returns its bits unchanged, not the number converted.
  EXPECT_EQ(db_fread_int(r, &i), 0);
  EXPECT_EQ(i, 0x3FC00000);
  EXPECT_EQ(db_fread_int_count(r, arr, 2), 0);
  EXPECT_EQ(arr[0], -2);
  EXPECT_EQ(arr[1], 0x11223344);
  EXPECT_EQ(db_fread_int_count_each(r, arr, 2), 0);
  EXPECT_EQ(arr[1], 0x11223344);
  // A count of 0 succeeds and must consume nothing, or the lists read after it would be out of
  // step.
  EXPECT_EQ(db_fread_int_count(r, arr, 0), 0);
  EXPECT_EQ(db_fread_int_count(r, arr, 2), 0);
  EXPECT_EQ(db_fread_short_count(r, sarr, 2), 0);
  EXPECT_EQ(sarr[0], 0xABCD);
  EXPECT_EQ(db_fread_byte_count(r, barr, 2), 0);
  EXPECT_EQ(barr[1], 8);
  // At the end every reader fails; a short 32-bit read fails too.
  EXPECT_EQ(db_fread_byte(r, &b), -1);
  EXPECT_EQ(db_fread_short(r, &s), -1);
  EXPECT_EQ(db_fread_int(r, &i), -1);
  EXPECT_EQ(db_fread_int_count(r, arr, 1), -1);
  db_rewind(r);
  // Only 2 bytes remain and an integer needs 4. The origin 2 means the end of the file.
  ASSERT_EQ(db_fseek(r, -2, 2), 0);
  EXPECT_EQ(db_fread_int(r, &i), -1);
  // A 16-bit read that fails on its second byte has stored the first.
  ASSERT_EQ(db_fseek(r, -1, 2), 0);
  s = 0;
  EXPECT_EQ(db_fread_short(r, &s), -1);
  EXPECT_EQ(s, 0x0800);
  db_fclose(r);
}

TEST_F(DbTest, ProgressCallbackEveryChunk) {
  put("data/big.bin", std::string(6000, 'x'));
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  // Static, because the callback is a plain function pointer without a user argument, so its
  // lambda can capture nothing. The count is cleared separately, since a static keeps its value if
  // the test runs again.
  static int calls;
  calls = 0;
  db_register_callback([] { calls++; }, 1000);
  XFile* r = db_fopen("big.bin", "rb");
  ASSERT_NE(r, nullptr);
  std::vector<char> buf(6000);
  // 2500 bytes hold two full chunks of 1000, and the remaining 500 stay in the progress count. The
  // 500 single characters below complete the third chunk.
  EXPECT_EQ(db_fread(buf.data(), 1, 2500, r), 2500u);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(db_progress_count(), 500);
  // getc counts one per call; gets adds the line's length.
  for (int k = 0; k < 500; k++) db_fgetc(r);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(db_progress_count(), 0);
  // The file has no newline, so db_fgets stops at 2100 - 1 = 2099 characters: two more calls and
  // 99 left over.
  EXPECT_NE(db_fgets(buf.data(), 2100, r), nullptr);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(db_progress_count(), 99);
  // Typed reads are not counted.
  int v;
  db_fread_int(r, &v);
  EXPECT_EQ(db_progress_count(), 99);
  db_fclose(r);
  calls = 0;
  std::vector<char> whole(6000);
  EXPECT_EQ(db_read_to_buf("big.bin", whole.data(), whole.size()), 0);
  // 6000 bytes make six chunks. The 99 left from before would not be enough for a seventh call.
  EXPECT_EQ(calls, 6);
  db_register_callback([] { calls++; }, 0);  // a chunk of 0 removes it
  EXPECT_EQ(db_read_to_buf("big.bin", whole.data(), whole.size()), 0);
  EXPECT_EQ(calls, 6);
}

TEST_F(DbTest, ReadToBufHonoursTheBufferSize) {
  put("data/ten.bin", "0123456789");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  char buf[16];
  // The filler shows which bytes a call touched. It proves that the refused read wrote nothing and
  // that the successful one added no terminator after the tenth byte.
  std::memset(buf, '#', sizeof(buf));
  testsupport::DebugCapture capture;
  // A buffer one byte too small is refused as a whole; the data is not cut to fit. The debug line
  // names the file, so the cause can be traced.
  EXPECT_EQ(db_read_to_buf("ten.bin", buf, 9), -1);
  EXPECT_EQ(buf[0], '#');  // nothing written into a buffer that is too small
  EXPECT_NE(capture.text().find("ten.bin"), std::string::npos);
  EXPECT_EQ(db_read_to_buf("ten.bin", buf, 10), 0);
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  EXPECT_EQ(buf[10], '#');
  EXPECT_EQ(db_read_to_buf("none.bin", buf, sizeof(buf)), -1);
}

TEST_F(DbTest, FileListsMergeFoldersAndArchives) {
  ASSERT_TRUE(sample::write_dat(game_ / "master.dat", {{"maps\\arch.map", bytes("1"), false},
                                                       {"maps\\Same.map", bytes("1"), false},
                                                       {"top.map", bytes("1"), false}}));
  put("p1/maps/same.map", "1");
  put("p1/maps/one.map", "1");
  put("p2/MAPS/SAME.MAP", "1");
  put("p2/maps.txt", "1");
  ASSERT_EQ(db_init("master.dat", nullptr, "p1", 0), 0);
  ASSERT_EQ(xfile_add_path("p2"), 1);
  char** names = nullptr;
  int n = db_get_file_list("maps\\*.map", &names, nullptr, 0);
  // The matches are arch.map, one.map and a single same.map, though that name occurs in three
  // places and three spellings. maps.txt lies beside the folder, not in it, and does not count.
  // The ASSERT guards the indexing below.
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(names[0], "arch.map");
  EXPECT_STREQ(names[1], "one.map");
  // Compared without case, so the test does not fix which of the three spellings is returned.
  EXPECT_EQ(strcasecmp(names[2], "same.map"), 0);
  // A leading star drops archive entries in sub-folders.
  char** top = nullptr;
  int m = db_get_file_list("*.map", &top, nullptr, 0);
  ASSERT_EQ(m, 1);
  EXPECT_STREQ(top[0], "top.map");
  db_free_file_list(&names, nullptr);
  EXPECT_EQ(names, nullptr);
  db_free_file_list(&top, nullptr);
  char** none = nullptr;
  EXPECT_EQ(db_get_file_list("maps\\*.zzz", &none, nullptr, 0), 0);
  // A listing without matches is passed to db_free_file_list like any other.
  db_free_file_list(&none, nullptr);
  EXPECT_EQ(db_get_file_list_stub(), -1);
}

// Names are sorted and told apart by their full names before each is cut to
// its file name: one file name in two folders of an archive is two entries,
// in the order of their full names.
TEST_F(DbTest, FileListsTellNamesApartByTheirFolders) {
  ASSERT_TRUE(sample::write_dat(game_ / "master.dat", {{"a\\x.txt", bytes("1"), false},
                                                       {"a\\sub\\x.txt", bytes("1"), false},
                                                       {"a\\b.txt", bytes("1"), false},
                                                       {"a\\sub\\c.txt", bytes("1"), false},
                                                       {"a\\d.txt", bytes("1"), false}}));
  ASSERT_EQ(db_init("master.dat", nullptr, nullptr, 0), 0);
  char** names = nullptr;
  // The star also reaches into sub-folders when the pattern names a folder. The full names sort as
  // a\b.txt, a\d.txt, a\sub\c.txt, a\sub\x.txt, a\x.txt, so "c.txt" comes after "d.txt" once the
  // folders are cut off.
  int n = db_get_file_list("a\\*.txt", &names, nullptr, 0);
  // A negative result would make the end of the range lie before its start, so it is raised to 0
  // and the comparison simply fails.
  std::vector<std::string> got(names, names + std::max(n, 0));
  EXPECT_EQ(got, (std::vector<std::string>{"b.txt", "d.txt", "c.txt", "x.txt", "x.txt"}));
  db_free_file_list(&names, nullptr);
}

TEST_F(DbTest, NamesFromDataStayInsideTheDataFolders) {
  // Placed in the parent of the game folder: the file really exists, so a refusal below cannot be
  // mistaken for a missing file.
  ASSERT_TRUE(sample::write_file(tmp_.path() / "secret.txt", std::string("secret")));
  put("data/inside.txt", "inside");
  put("cwd.txt", "cwd");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  std::string outside = (tmp_.path() / "secret.txt").string();
  std::string outside_win = outside;
  std::replace(outside_win.begin(), outside_win.end(), '/', '\\');
  // The names climb with either slash, climb after first entering a folder, leave the game folder
  // after returning to it, or start at a drive or at the root. Each must be refused for reading,
  // writing, looking up and making folders alike.
  const char* hostile[] = {
      "..\\secret.txt", "../secret.txt", "maps\\..\\..\\secret.txt", "..\\game\\..\\..\\secret.txt",
      "C:\\secret.txt", outside.c_str(), outside_win.c_str(),        "\\etc\\passwd"};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    testsupport::DebugCapture capture;
    EXPECT_EQ(xfile_name_is_safe(name), 0);
    EXPECT_EQ(db_fopen(name, "rb"), nullptr);
    EXPECT_NE(capture.text().find("outside the data folders"), std::string::npos);
    EXPECT_EQ(db_fopen(name, "wb"), nullptr);
    int size;
    EXPECT_EQ(db_dir_entry(name, &size), -1);
    EXPECT_EQ(xfile_make_dirs(name), -1);
  }
  EXPECT_FALSE(fs::exists(tmp_.path() / "etc"));
  // Names that stay inside still open, also given as absolute paths.
  EXPECT_EQ(read_name("maps\\..\\inside.txt"), "inside");
  EXPECT_EQ(read_name((game_ / "data" / "inside.txt").c_str()), "inside");
  EXPECT_EQ(read_name(".\\cwd.txt"), "cwd");
  EXPECT_EQ(read_name((game_ / "cwd.txt").c_str()), "cwd");
  // A patch folder beside the game folder is reached by its own name, not
  // by climbing from inside another folder.
  ASSERT_TRUE(sample::write_file(tmp_.path() / "patches" / "p.txt", std::string("beside")));
  ASSERT_EQ(xfile_add_path("..\\patches"), 1);
  EXPECT_EQ(read_name("..\\patches\\p.txt"), "beside");
  EXPECT_EQ(read_name("p.txt"), "beside");
  // Starting with a listed path is not enough: after the second ".." the name has left the patch
  // folder again and is refused.
  EXPECT_EQ(read_name("..\\patches\\..\\secret.txt"), "<none>");
  EXPECT_EQ(read_name("maps\\..\\..\\patches\\p.txt"), "<none>");
  // Paths the user names are trusted.
  XFile* t = db_fopen_trusted(outside.c_str(), "rb");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(read_stream(t), "secret");
  db_fclose(t);
  t = db_fopen_trusted("..\\secret.txt", "rb");
  ASSERT_NE(t, nullptr);
  db_fclose(t);
}

TEST_F(DbTest, NamesWithAFolderBeginningWithADotSkipTheList) {
  // The same name with different text in both places shows which way a name was looked up.
  put("data/f.txt", "patch");
  put("f.txt", "cwd");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  EXPECT_EQ(read_name("f.txt"), "patch");
  EXPECT_EQ(read_name(".\\f.txt"), "cwd");
}

TEST_F(DbTest, MakeDirsUnderTheFirstFolder) {
  ASSERT_TRUE(sample::write_dat(game_ / "master.dat", {{"x", bytes("1"), false}}));
  ASSERT_EQ(db_init("master.dat", nullptr, "data", 0), 0);
  // The patch folder was added after the archive and heads the list, so new folders are made in
  // it. Missing parents are made along the way.
  EXPECT_EQ(xfile_make_dirs("SAVEGAME\\SLOT01"), 0);
  EXPECT_TRUE(fs::is_directory(game_ / "data/SAVEGAME/SLOT01"));
  // Only "more" is new. The existing folders are reused in their own spelling, so no lower-case
  // twin of SAVEGAME appears beside it.
  EXPECT_EQ(xfile_make_dirs("savegame\\slot01\\more"), 0);  // existing folders in any case
  EXPECT_TRUE(fs::is_directory(game_ / "data/SAVEGAME/SLOT01/more"));
  // The leading ".\" bypasses the list, so these folders are made in the current folder and not
  // under data.
  EXPECT_EQ(xfile_make_dirs(".\\direct\\here"), 0);
  EXPECT_TRUE(fs::is_directory(game_ / "direct/here"));
  EXPECT_EQ(xfile_remove_dir("savegame\\slot01\\more"), 0);
  EXPECT_FALSE(fs::exists(game_ / "data/SAVEGAME/SLOT01/more"));
}

TEST_F(DbTest, FindFilesReportsKinds) {
  ASSERT_TRUE(sample::write_dat(game_ / "master.dat", {{"text\\a.msg", bytes("1"), false}}));
  put("data/text/b.msg", "1");
  // A folder named like a message file matches the pattern too, so a caller who wants only files
  // has to look at the kind.
  fs::create_directories(game_ / "data/text/sub.msg");
  ASSERT_EQ(db_init("master.dat", nullptr, "data", 0), 0);
  // Keeps its own copy of the path as a string, so the checks after the search do not depend on
  // what f->path points to by then.
  struct Hit {
    std::string path;
    int kind;
  };
  std::vector<Hit> hits;
  EXPECT_EQ(xfile_find_files(
                "text\\*.msg",
                [](FoundFile* f) {
                  static_cast<std::vector<Hit>*>(f->user)->push_back({f->path, f->kind});
                  return 1;
                },
                &hits),
            1);
  // Hits arrive as the search meets them, so they are sorted to give fixed positions. Paths carry
  // the folder of the pattern and backslashes, for files on disk as well as archive entries.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.path < b.path; });
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].path, "text\\a.msg");
  EXPECT_EQ(hits[0].kind, XFILE_FOUND_ENTRY);
  EXPECT_EQ(hits[1].path, "text\\b.msg");
  EXPECT_EQ(hits[1].kind, XFILE_FOUND_FILE);
  EXPECT_EQ(hits[2].path, "text\\sub.msg");
  EXPECT_EQ(hits[2].kind, XFILE_FOUND_FOLDER);
  // A callback result of 0 stops everything.
  int seen = 0;
  EXPECT_EQ(xfile_find_files(
                "text\\*.msg",
                [](FoundFile* f) {
                  ++*static_cast<int*>(f->user);
                  return 0;
                },
                &seen),
            0);
  // Three items match, so a count of 1 shows that the search ended at the first. The search itself
  // then returns 0 instead of 1.
  EXPECT_EQ(seen, 1);
}

TEST_F(DbTest, ArchiveEntriesThroughTheStreamLayer) {
  std::string text = "l1\r\nl2\r\n";
  ASSERT_TRUE(sample::write_dat(game_ / "master.dat", {{"t.txt", bytes(text), true}}));
  ASSERT_EQ(db_init("master.dat", nullptr, nullptr, 0), 0);
  XFile* s = db_fopen("t.txt", "rt");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, XFILE_ARCHIVE);
  // The length is that of the entry's contents, 8 bytes with both "\r" counted, although a text
  // read returns "l1\n" without it.
  EXPECT_EQ(db_filelength(s), long(text.size()));
  char line[16];
  ASSERT_NE(db_fgets(line, sizeof(line), s), nullptr);
  EXPECT_STREQ(line, "l1\n");
  // Writing to an archive stream fails but does not spoil it: seeking and reading still work
  // afterwards.
  EXPECT_EQ(db_fprintf(s, "x"), -1);
  EXPECT_EQ(db_fseek(s, 0, 0), 0);
  EXPECT_EQ(db_fgetc(s), 'l');
  db_fclose(s);
  // A write creates a loose file and never touches the archive.
  XFile* w = db_fopen("t.txt", "wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, XFILE_PLAIN);
  db_fclose(w);
  // With no folder in the search list, the new file goes to the current folder.
  EXPECT_TRUE(fs::exists(game_ / "t.txt"));
}

TEST_F(DbTest, SetPathsReplacesTheList) {
  put("a/f.txt", "a");
  put("b/f.txt", "b");
  ASSERT_EQ(db_init("b", nullptr, nullptr, 0), 0);
  ASSERT_EQ(xfile_set_paths("a;b"), 1);  // added in order, so b is searched first
  EXPECT_EQ(read_name("f.txt"), "b");
  // Removal ignores case and returns 1; removing the same path again finds nothing and returns 0.
  EXPECT_EQ(xfile_remove_path("B"), 1);
  EXPECT_EQ(read_name("f.txt"), "a");
  EXPECT_EQ(xfile_remove_path("b"), 0);
  put("plain.txt", "x");
  // The old list is gone by the time the second path fails. "a" has been added and stays, while
  // "b" is never reached, so after a result of 0 the list is only partly filled.
  EXPECT_EQ(xfile_set_paths("a;plain.txt/sub;b"), 0);  // stops at the first failure
  EXPECT_EQ(read_name("f.txt"), "a");
  // A null list leaves nothing to search, and a/f.txt is no longer found by its short name.
  ASSERT_EQ(xfile_set_paths(nullptr), 1);
  EXPECT_EQ(read_name("f.txt"), "<none>");
}

TEST(DbAssert, NullArgumentsAreFatal) {
  // Each statement runs in a child process, so the abort ends only the child. The pattern is
  // matched against its error output and names both the argument and the module that refused it.
  EXPECT_DEATH(db_fopen(nullptr, "rb"), "Assertion failed: filename, file db");
  EXPECT_DEATH(db_fclose(nullptr), "Assertion failed: stream, file db");
  EXPECT_DEATH(xfile_open("x", nullptr), "Assertion failed: mode, file xfile");
}

}  // namespace
