// The skilldex: the panel of the skills the player uses on targets.
#pragma once

// interim: runs the panel; 1..8 for the chosen button, 0 when closed, -1 on failure.
int skilldex_select();
