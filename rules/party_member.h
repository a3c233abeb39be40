// Party members: the critters that travel with the player, from
// "data\\party.txt".
#pragma once

struct XFile;

struct Object;

// Start-up step: reads the party-member tables. 0 on success; non-zero ends
// start-up.
// interim: the party tables are not read yet; start-up goes on.
int partyMember_init();
// New-game step: an empty party.
// interim: no party is kept yet.
void partyMember_reset();
// Shutdown step.
// interim: no party is kept yet.
void partyMember_exit();

// interim: adds a critter to the party. 0, or -1 when refused.
int partyMemberAdd(Object* critter);
// interim: removes every party member but the player.
void partyMemberRemoveAll();
// interim: 1 when the object is a member of the party; only the player until the party is built.
int partyMemberIsInParty(Object* object);
// interim: saved-game row: the party block; writes and reads nothing until the module is built. 0.
int partyMemberWriteSave(XFile* stream);
int partyMemberReadSave(XFile* stream);
// interim: prepares the party for a save and restores it after. 0, or -1.
int partyMemberSuspendForSave();
int partyMemberResumeAfterSave();
// interim: the party around a map change and a save.
void partyMemberPrepLoad();
void partyMemberRecoverLoad();
void partyMemberPlaceNearPlayer();
void partyMemberSaveProtos();
void partyMemberPrepItemSaveAll();
// interim: the members of the party, the player first (index 0); only the player until the party
// is built. The member at an index, null when out of range.
int partyMemberCount();
Object* partyMemberAt(int index);
