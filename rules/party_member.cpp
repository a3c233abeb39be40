#include "rules/party_member.h"

// interim: the party tables are not read yet; start-up goes on.
int partyMember_init() { return 0; }

// interim: no party is kept yet.
void partyMember_reset() {}

// interim: no party is kept yet.
void partyMember_exit() {}
