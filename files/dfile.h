// .dat archives: many named entries in one file, stored as they are or
// deflated. The directory sits at the end of the file (little-endian) and is
// searched by binary search on the case-folded name. Entries are read-only
// streams with the standard library's behaviour. A small wildcard matcher
// lists entries by pattern.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct DatEntry {
  char* name;
  uint8_t flags;    // bit 0: compressed
  uint32_t length;  // unpacked
  uint32_t packed_length;
  uint32_t offset;  // from the archive base
};

struct DFileStream;

struct DatArchive {
  char* file_name;
  long base;
  int count;
  DatEntry* entries;
  DFileStream* streams;
};

constexpr uint8_t kDatCompressed = 0x01;

// Stream flags.
constexpr int kDFileUngot = 0x01;
constexpr int kDFileEof = 0x02;
constexpr int kDFileError = 0x04;
constexpr int kDFileText = 0x08;
constexpr int kDFileLookahead = 0x10;

struct DFileStream {
  DatArchive* archive;
  DatEntry* entry;
  int flags;
  FILE* file;
  void* inflater;      // z_stream, compressed entries only
  uint8_t* in_buffer;  // 1024 bytes, compressed entries only
  int ungot;
  int lookahead;
  uint32_t packed_used;
  uint32_t position;
  DFileStream* next;
};

struct DFileFind {
  char name[260];
  char pattern[260];
  int index;
};

DatArchive* dfile_open_archive(const char* file_name);
int dfile_close_archive(DatArchive* archive);

DFileStream* dfile_open(DatArchive* archive, const char* name, const char* mode);
DFileStream* dfile_reopen(const char* name, const char* mode, DFileStream* stream);
int dfile_close(DFileStream* stream);
size_t dfile_read(void* buffer, size_t size, size_t count, DFileStream* stream);
size_t dfile_write(const void* buffer, size_t size, size_t count, DFileStream* stream);
int dfile_getc(DFileStream* stream);
char* dfile_gets(char* buffer, int size, DFileStream* stream);
int dfile_ungetc(int c, DFileStream* stream);
int dfile_putc(int c, DFileStream* stream);
int dfile_puts(const char* text, DFileStream* stream);
int dfile_printf(DFileStream* stream, const char* format, ...);
int dfile_vprintf(DFileStream* stream, const char* format, va_list args);
int dfile_flush(DFileStream* stream);
int dfile_setbuf(DFileStream* stream, char* buffer);
int dfile_setvbuf(DFileStream* stream, char* buffer, int mode, size_t size);
// 0, or 1 on failure.
int dfile_seek(DFileStream* stream, long offset, int origin);
long dfile_tell(DFileStream* stream);
int dfile_getpos(DFileStream* stream, long* pos);
int dfile_setpos(DFileStream* stream, const long* pos);
void dfile_rewind(DFileStream* stream);
int dfile_eof(DFileStream* stream);
int dfile_error(DFileStream* stream);
void dfile_clearerr(DFileStream* stream);
long dfile_length(DFileStream* stream);

int dfile_find_first(DatArchive* archive, DFileFind* find, const char* pattern);
int dfile_find_next(DatArchive* archive, DFileFind* find);
void dfile_find_close(DatArchive* archive, DFileFind* find);
DatEntry* dfile_find_entry(DatArchive* archive, const char* name);

// The directory order: ASCII capitals folded to small letters, then unsigned
// byte order.
int dfile_compare_names(const char* a, const char* b);

// The file layer's fatal assertion: logs and prints "Assertion failed: <what>,
// file <module>, line <n>" and stops the program.
[[noreturn]] void file_assert_fail(const char* what, const char* module, int line);

// Wildcards: '?' one character, '*' any run, character 26 any run without
// '.', '!rest' the rest must not match, '[set]' / '[!set]' with ranges a-z,
// '`' quotes the next character. Letters compare without regard to case.
int wildcard_match(const char* pattern, const char* name);
int wildcard_valid(const char* pattern);
int wildcard_match_plain(const char* pattern, const char* name);
