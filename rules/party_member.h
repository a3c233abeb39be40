// Party members: the critters that travel with the player, from
// "data\\party.txt".
#pragma once

// Start-up step: reads the party-member tables. 0 on success; non-zero ends
// start-up.
int partyMember_init();
// New-game step: an empty party.
void partyMember_reset();
// Shutdown step.
void partyMember_exit();
