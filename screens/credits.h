// The scrolling credits screen.
#pragma once

// Credits flag: swap the two fonts (used for the quotes).
constexpr int kCreditsSwapFonts = 0x01;

// Shows the text file over the background art (-1 for none).
// interim: the credits screen is not built yet; it ends at once.
void credits_run(const char* file_name, int background_fid, int flags);
