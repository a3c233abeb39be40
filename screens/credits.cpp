#include "screens/credits.h"

// interim: the credits screen is not built yet; it ends at once.
void credits_run(const char* /*file_name*/, int /*background_fid*/, int /*flags*/) {}
