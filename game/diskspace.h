// The free space on the disk that holds the game's patch folder.
#pragma once

// 0 and the free kilobytes, or -1 when the query failed.
int diskspace_free_kb(int* kilobytes);
