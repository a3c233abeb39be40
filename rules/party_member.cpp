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
// interim: the party block; nothing is written until the module is built.
int partyMemberWriteSave(XFile* /*stream*/) { return 0; }

// interim: the party block; nothing is read until the module is built.
int partyMemberReadSave(XFile* /*stream*/) { return 0; }

// interim: no party is kept yet, so there is nothing to suspend.
int partyMemberSuspendForSave() { return 0; }

// interim: no party is kept yet, so there is nothing to resume.
int partyMemberResumeAfterSave() { return 0; }

// interim: the party is only the player until party members are built.
void partyMemberPrepLoad() {}
// interim: the party is only the player until party members are built.
void partyMemberRecoverLoad() {}
// interim: the party is only the player until party members are built.
void partyMemberPlaceNearPlayer() {}
// interim: the party is only the player until party members are built.
void partyMemberSaveProtos() {}
// interim: the party is only the player until party members are built.
void partyMemberPrepItemSaveAll() {}

// interim: the party is only the player until party members are built.
int partyMemberCount() { return obj_dude != nullptr ? 1 : 0; }

// interim: the party is only the player until party members are built.
Object* partyMemberAt(int index) { return index == 0 ? obj_dude : nullptr; }
