#pragma once
// Access entries as values, shared by the access-list calls and the store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/aclapi.h"

namespace qv::security {

using Sid = std::vector<uint8_t>;

struct Ace {
  BYTE type = ACCESS_ALLOWED_ACE_TYPE;
  BYTE flags = 0;
  ACCESS_MASK mask = 0;
  Sid sid;
  bool operator==(const Ace&) const = default;
};

// A SID's bytes, checked (nullopt for a damaged one).
std::optional<Sid> sid_of(const void* sid);
Sid make_sid(uint8_t authority, std::initializer_list<DWORD> subs);
Sid everyone_sid();
Sid users_sid();
Sid admins_sid();
Sid system_sid();
// "S-1-5-32-544" and back.
std::string sid_text(const Sid& sid);
std::optional<Sid> sid_from_text(std::string_view text);

// The entries of a list (nullopt when damaged); a list built from entries,
// in LocalAlloc'd memory.
std::optional<std::vector<Ace>> parse_acl(const ACL* acl);
size_t acl_bytes(const std::vector<Ace>& aces);
void write_acl(const std::vector<Ace>& aces, uint8_t* out);
PACL new_acl(const std::vector<Ace>& aces);

}  // namespace qv::security
