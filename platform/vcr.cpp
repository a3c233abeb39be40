#include "platform/vcr.h"

// interim: the recorder stays idle until the keyboard, mouse and file layers land.
int vcr_record(const char* file_name) { return 0; }
int vcr_play(const char* file_name, int stop_flags, VcrDoneFunc done) { return 0; }
int vcr_stop() { return 1; }
int vcr_status() { return VCR_STATE_IDLE; }
int vcr_update() { return 0; }
void vcr_record_key(int code) {}
void vcr_record_mouse(int dx, int dy, int buttons) {}
int vcr_stop_flags() { return 0; }
void vcr_stop_by_input() {}
int vcr_create_buffer() { return 0; }
void vcr_destroy_buffer() {}
int vcr_clear_buffer() { return 0; }
int vcr_dump_buffer() { return 0; }
int vcr_load_buffer() { return 0; }
int vcr_save_record(const VcrEvent* event, XFile* stream) { return 0; }
int vcr_load_record(VcrEvent* event, XFile* stream) { return 0; }
int vcr_buffer_count() { return 0; }
