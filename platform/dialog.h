// Standard dialogs and timed notices.
#pragma once

// interim: the library's "Debug" window is not built yet; this sink drops the text.
int win_debug(const char* text);
