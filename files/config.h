// Configuration files: sections of key=value strings kept in sorted arrays,
// with typed access to integers, lists of integers and doubles. The game's
// configuration and several data tables use the same text form:
//
//   [section]
//   key = value      ; comment
//
// Words of the command line of the form [section]key=value override loaded
// settings. Section and key names compare without regard to ASCII case.
//
// Every call returns 1 for success and 0 for failure; a null configuration,
// section, key or output is a failure.
#pragma once

#include "files/assoc.h"

// Sections keyed by name; each section's datum is an AssocArray of keys whose
// datum is one char* value (from internal_strdup).
using Config = AssocArray;

int config_init(Config* config);
void config_exit(Config* config);
int config_cmd_line_parse(Config* config, int argc, char** argv);
// The configuration's own string, valid until the key is set again or the
// configuration is freed.
int config_get_string(Config* config, const char* section, const char* key, char** value);
// On failure the previous value stays.
int config_set_string(Config* config, const char* section, const char* key, const char* value);
int config_get_value(Config* config, const char* section, const char* key, int* value);
// A comma-separated list of `count` integers (count at least 2).
int config_get_values(Config* config, const char* section, const char* key, int* values, int count);
int config_set_value(Config* config, const char* section, const char* key, int value);
int config_set_values(Config* config, const char* section, const char* key, const int* values,
                      int count);
int config_get_double(Config* config, const char* section, const char* key, double* value);
int config_set_double(Config* config, const char* section, const char* key, double value);
// use_db 1: through db_fopen (search paths, archives); else the standard
// library directly. A missing file is not an error.
int config_load(Config* config, const char* file_name, int use_db);
// 0 when the file cannot be created.
int config_save(Config* config, const char* file_name, int use_db);

// Parses one line of a configuration file under config_current_section.
int config_parse_line(Config* config, char* line);
// Splits "key=value" at the first '=' into trimmed parts (each up to
// size - 1 characters). 1, or 0 without '='.
int config_split_line(const char* line, char* key, char* value, size_t size);
int config_add_section(Config* config, const char* section);
// The section the line parser stores keys under; starts as "unknown" and
// carries over from one file to the next.
const char* config_current_section();
// Back to "unknown" (for tests).
void config_reset_current_section();
