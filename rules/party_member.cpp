#include "rules/party_member.h"

#include "world/object.h"

// interim: the party tables are not read yet; start-up goes on.
int partyMember_init() { return 0; }

// interim: no party is kept yet.
void partyMember_reset() {}

// interim: no party is kept yet.
void partyMember_exit() {}

// interim: every critter is taken until the party tables are built.
int partyMemberAdd(Object* critter) { return critter != nullptr ? 0 : -1; }
// interim: there is no party yet beyond the player.
void partyMemberRemoveAll() {}

// interim: only the player until the party is built.
int partyMemberIsInParty(Object* object) { return object != nullptr && object == obj_dude ? 1 : 0; }
