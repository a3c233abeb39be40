// The data-file interface the whole game calls: streams found along the
// search list (patch folders and .dat archives), big-endian typed reads and
// writes, listings and a read-progress callback.
//
// Stream calls return what the standard library's would (counts, -1 at end
// of file); typed readers and writers return 0 or -1. A null stream, name,
// buffer or format is a fatal assertion.
//
// Names from data (maps, scripts, saves) that start with '/', '\' or a drive,
// or climb with "..", open only inside the current folder and the folders of
// the search list. Names the user gives (command line, configuration) go
// through db_fopen_trusted.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "files/xfile.h"

using ProgressCallback = void (*)();
using DbMallocFunc = void* (*)(size_t size);
using DbStrdupFunc = char* (*)(const char* text);
using DbFreeFunc = void (*)(void* ptr);

// Search list ------------------------------------------------------------------

// Adds `path1` (archive or folder), then `path2` (searched first); either may
// be null. 0, or -1 when path1 cannot be added. The other two arguments are
// ignored.
int db_init(const char* path1, const char* ignored1, const char* path2, int ignored2);
void db_exit();
int db_select(int database);  // 0; does nothing
int db_total();               // 1
void db_enable_hashing();     // does nothing
void db_register_mem(DbMallocFunc malloc_fn, DbStrdupFunc strdup_fn,
                     DbFreeFunc free_fn);  // does nothing
int db_get_file_list_stub();               // -1

// Streams -----------------------------------------------------------------------

XFile* db_fopen(const char* name, const char* mode);
// As db_fopen for a path the user named: not confined to the data folders.
XFile* db_fopen_trusted(const char* name, const char* mode);
int db_fclose(XFile* stream);
size_t db_fread(void* buffer, size_t size, size_t count, XFile* stream);
size_t db_fwrite(const void* buffer, size_t size, size_t count, XFile* stream);
int db_fgetc(XFile* stream);
int db_fputc(int c, XFile* stream);
char* db_fgets(char* buffer, int size, XFile* stream);
int db_fputs(const char* text, XFile* stream);
int db_ungetc(int c, XFile* stream);
int db_fprintf(XFile* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int db_vfprintf(XFile* stream, const char* format, va_list args);
// origin 0 start, 1 current, 2 end; 0, or non-zero on failure.
int db_fseek(XFile* stream, long offset, int origin);
long db_ftell(XFile* stream);
void db_rewind(XFile* stream);
int db_feof(XFile* stream);
// The file's length, an archive entry's unpacked length, 0 for gzip.
long db_filelength(XFile* stream);
// Whether `count` records of at least `bytes_each` bytes can follow in what
// is left of the stream: a count read from a file is checked with it before
// anything is read or made for it. A negative count never fits; any other
// fits a stream whose length is not known (gzip).
bool db_count_fits(XFile* stream, long long count, long bytes_each);

// Whole files -------------------------------------------------------------------

// 0 and the file's length, or -1 when not found.
int db_dir_entry(const char* name, int* size);
// Reads the whole file into buffer, which holds size bytes. 0, or -1 when
// not found, larger than the buffer, or short.
int db_read_to_buf(const char* name, void* buffer, size_t size);

// Listings ----------------------------------------------------------------------

// Every file matching the pattern over all search paths and archives: names
// and extensions only, sorted without regard to case, no duplicates. Returns
// the count; the array stays valid until db_free_file_list. The last two
// arguments are ignored.
int db_get_file_list(const char* pattern, char*** names, char*** ignored1, int ignored2);
void db_free_file_list(char*** names, char*** ignored);

// Progress ----------------------------------------------------------------------

// Calls fn every `chunk` bytes read by db_fgetc, db_fgets, db_fread and
// db_read_to_buf. A null function or a chunk of 0 removes it.
void db_register_callback(ProgressCallback fn, int chunk);
// Bytes counted since the last call (for tests).
int db_progress_count();

// Big-endian typed values ---------------------------------------------------------

int db_fread_byte(XFile* stream, uint8_t* value);
int db_fread_short(XFile* stream, uint16_t* value);
int db_fread_int(XFile* stream, int* value);
int db_fread_byte_count(XFile* stream, uint8_t* values, int count);
int db_fread_short_count(XFile* stream, uint16_t* values, int count);
int db_fread_int_count(XFile* stream, int* values, int count);
int db_fread_int_count_each(XFile* stream, int* values, int count);

int db_fwrite_byte(XFile* stream, uint8_t value);
int db_fwrite_short(XFile* stream, uint16_t value);
int db_fwrite_int(XFile* stream, int value);
int db_fwrite_int_bytewise(XFile* stream, int value);
int db_fwrite_float(XFile* stream, float value);
int db_fwrite_byte_count(XFile* stream, const uint8_t* values, int count);
int db_fwrite_short_count(XFile* stream, const uint16_t* values, int count);
int db_fwrite_int_count(XFile* stream, const int* values, int count);
int db_fwrite_int_count_bytewise(XFile* stream, const int* values, int count);
int db_fwrite_int_count_each(XFile* stream, const int* values, int count);
