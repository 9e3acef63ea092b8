// Security identifiers and access lists in their Windows binary forms.

#include <algorithm>
#include <cstring>

#include "base/codepage.h"
#include "base/globalmem.h"
#include "security_internal.h"

namespace qv::security {

namespace {

constexpr size_t kAceHeader = 8;  // type, flags, size, mask

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

std::optional<Sid> sid_of(const void* sid) {
  if (!sid) return std::nullopt;
  const auto* b = static_cast<const uint8_t*>(sid);
  if (b[0] != 1 || b[1] > 15) return std::nullopt;
  return Sid(b, b + 8 + 4 * size_t{b[1]});
}

Sid make_sid(uint8_t authority, std::initializer_list<DWORD> subs) {
  Sid s = {1, static_cast<uint8_t>(subs.size()), 0, 0, 0, 0, 0, authority};
  for (DWORD v : subs)
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return s;
}
Sid everyone_sid() { return make_sid(1, {SECURITY_WORLD_RID}); }
Sid users_sid() { return make_sid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}); }
Sid admins_sid() { return make_sid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}); }
Sid system_sid() { return make_sid(5, {SECURITY_LOCAL_SYSTEM_RID}); }

std::string sid_text(const Sid& s) {
  uint64_t authority = 0;
  for (int i = 2; i < 8; ++i) authority = authority << 8 | s[i];
  std::string out = "S-1-" + std::to_string(authority);
  for (size_t i = 0; i < s[1]; ++i) {
    DWORD v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | s[8 + 4 * i + k];
    out += "-" + std::to_string(v);
  }
  return out;
}

std::optional<Sid> sid_from_text(std::string_view text) {
  if (text.substr(0, 4) != "S-1-") return std::nullopt;
  std::vector<uint64_t> parts;
  size_t pos = 4;
  while (pos <= text.size()) {
    size_t cut = text.find('-', pos);
    std::string_view part = text.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
    if (part.empty() || part.size() > 12 || part.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    parts.push_back(std::stoull(std::string(part)));
    if (cut == std::string_view::npos) break;
    pos = cut + 1;
  }
  if (parts.empty() || parts.size() > 16 || parts[0] > 0xFFFFFFFFFFFFull) return std::nullopt;
  Sid s = {1, static_cast<uint8_t>(parts.size() - 1)};
  for (int i = 5; i >= 0; --i) s.push_back(static_cast<uint8_t>(parts[0] >> (8 * i)));
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFu) return std::nullopt;
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<uint8_t>(parts[i] >> (8 * k)));
  }
  return s;
}

std::optional<std::vector<Ace>> parse_acl(const ACL* acl) {
  if (!acl || acl->AclRevision < 2 || acl->AclRevision > 4 || acl->AclSize < sizeof(ACL)) return std::nullopt;
  const auto* base = reinterpret_cast<const uint8_t*>(acl);
  std::vector<Ace> out;
  size_t at = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    if (at + kAceHeader > acl->AclSize) return std::nullopt;
    Ace a;
    a.type = base[at];
    a.flags = base[at + 1];
    WORD size = static_cast<WORD>(base[at + 2] | base[at + 3] << 8);
    std::memcpy(&a.mask, base + at + 4, 4);
    if (size < kAceHeader + 8 || at + size > acl->AclSize) return std::nullopt;
    const uint8_t* sid = base + at + kAceHeader;
    if (sid[0] != 1 || kAceHeader + 8 + 4 * size_t{sid[1]} > size) return std::nullopt;
    a.sid.assign(sid, sid + 8 + 4 * size_t{sid[1]});
    if (a.type == ACCESS_ALLOWED_ACE_TYPE || a.type == ACCESS_DENIED_ACE_TYPE) out.push_back(std::move(a));
    at += size;
  }
  return out;
}

size_t acl_bytes(const std::vector<Ace>& aces) {
  size_t n = sizeof(ACL);
  for (const auto& a : aces) n += kAceHeader + a.sid.size();
  return n;
}

void write_acl(const std::vector<Ace>& aces, uint8_t* out) {
  ACL head{ACL_REVISION, 0, static_cast<WORD>(acl_bytes(aces)), static_cast<WORD>(aces.size()), 0};
  std::memcpy(out, &head, sizeof head);
  size_t at = sizeof(ACL);
  for (const auto& a : aces) {
    WORD size = static_cast<WORD>(kAceHeader + a.sid.size());
    out[at] = a.type;
    out[at + 1] = a.flags;
    out[at + 2] = static_cast<uint8_t>(size);
    out[at + 3] = static_cast<uint8_t>(size >> 8);
    std::memcpy(out + at + 4, &a.mask, 4);
    std::memcpy(out + at + kAceHeader, a.sid.data(), a.sid.size());
    at += size;
  }
}

PACL new_acl(const std::vector<Ace>& aces) {
  size_t n = acl_bytes(aces);
  if (n > 0xFFFF) return nullptr;
  auto* p = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, n));
  if (p) write_acl(aces, p);
  return reinterpret_cast<PACL>(p);
}

}  // namespace qv::security

using namespace qv::security;

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* out) {
  if (!authority || !out || count == 0 || count > 8) return fail(ERROR_INVALID_PARAMETER);
  const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  auto* p = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 8 + 4 * size_t{count}));
  if (!p) return fail(ERROR_NOT_ENOUGH_MEMORY);
  p[0] = 1;
  p[1] = count;
  std::memcpy(p + 2, authority->Value, 6);
  for (BYTE i = 0; i < count; ++i) std::memcpy(p + 8 + 4 * i, &subs[i], 4);
  *out = p;
  return TRUE;
}

PVOID FreeSid(PSID sid) {
  if (sid) LocalFree(sid);
  return nullptr;
}

BOOL IsValidSid(PSID sid) { return sid_of(sid) ? TRUE : FALSE; }

BOOL EqualSid(PSID a, PSID b) {
  auto x = sid_of(a), y = sid_of(b);
  if (!x || !y) return fail(ERROR_INVALID_SID);
  SetLastError(ERROR_SUCCESS);
  return *x == *y ? TRUE : FALSE;
}

DWORD GetLengthSid(PSID sid) {
  auto s = sid_of(sid);
  return s ? static_cast<DWORD>(s->size()) : 0;
}

namespace {

std::optional<Sid> trustee_sid(const TRUSTEE_A& t) {
  if (t.TrusteeForm == TRUSTEE_IS_SID) return sid_of(t.ptstrName);
  if (t.TrusteeForm != TRUSTEE_IS_NAME || !t.ptstrName) return std::nullopt;
  std::string_view name = t.ptstrName;
  if (qv::cp1252_iequals(name, "Everyone") || qv::cp1252_iequals(name, "Tout le monde")) return everyone_sid();
  if (qv::cp1252_iequals(name, "Administrators") || qv::cp1252_iequals(name, "Administrateurs")) return admins_sid();
  if (qv::cp1252_iequals(name, "Users") || qv::cp1252_iequals(name, "Utilisateurs")) return users_sid();
  if (qv::cp1252_iequals(name, "SYSTEM")) return system_sid();
  return std::nullopt;
}

}  // namespace

DWORD SetEntriesInAclA(ULONG count, PEXPLICIT_ACCESS_A entries, PACL old_acl, PACL* new_acl_out) {
  if (!new_acl_out || (count && !entries)) return ERROR_INVALID_PARAMETER;
  *new_acl_out = nullptr;
  std::vector<Ace> old;
  if (old_acl) {
    auto parsed = parse_acl(old_acl);
    if (!parsed) return ERROR_INVALID_ACL;
    old = std::move(*parsed);
  }
  std::vector<Ace> denied, allowed, inherited;
  for (auto& a : old) {
    if (a.flags & INHERITED_ACE) inherited.push_back(a);
    else (a.type == ACCESS_DENIED_ACE_TYPE ? denied : allowed).push_back(a);
  }
  for (ULONG i = 0; i < count; ++i) {
    const auto& e = entries[i];
    auto sid = trustee_sid(e.Trustee);
    if (!sid) return e.Trustee.TrusteeForm == TRUSTEE_IS_NAME ? ERROR_NONE_MAPPED : ERROR_INVALID_SID;
    BYTE flags = static_cast<BYTE>(e.grfInheritance & (VALID_INHERIT_FLAGS & ~INHERITED_ACE));
    auto drop = [&](std::vector<Ace>& list) { std::erase_if(list, [&](const Ace& a) { return a.sid == *sid; }); };
    switch (e.grfAccessMode) {
      case SET_ACCESS:
        drop(denied);
        drop(allowed);
        allowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, e.grfAccessPermissions, *sid});
        break;
      case GRANT_ACCESS: {
        auto it = std::find_if(allowed.begin(), allowed.end(),
                               [&](const Ace& a) { return a.sid == *sid && a.flags == flags; });
        if (it != allowed.end()) it->mask |= e.grfAccessPermissions;
        else allowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, e.grfAccessPermissions, *sid});
        break;
      }
      case DENY_ACCESS: denied.push_back({ACCESS_DENIED_ACE_TYPE, flags, e.grfAccessPermissions, *sid}); break;
      case REVOKE_ACCESS:
        drop(denied);
        drop(allowed);
        break;
      case NOT_USED_ACCESS: break;
      default: return ERROR_INVALID_PARAMETER;
    }
  }
  std::vector<Ace> all = denied;
  all.insert(all.end(), allowed.begin(), allowed.end());
  all.insert(all.end(), inherited.begin(), inherited.end());
  if (acl_bytes(all) > 0xFFFF) return ERROR_INVALID_PARAMETER;
  *new_acl_out = new_acl(all);
  return *new_acl_out ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

BOOL IsValidAcl(PACL acl) { return parse_acl(acl) ? TRUE : FALSE; }

BOOL GetAce(PACL acl, DWORD index, LPVOID* ace) {
  if (!acl || !ace || !parse_acl(acl)) return fail(ERROR_INVALID_PARAMETER);
  if (index >= acl->AceCount) return fail(ERROR_INVALID_PARAMETER);
  auto* base = reinterpret_cast<uint8_t*>(acl);
  size_t at = sizeof(ACL);
  for (DWORD i = 0; i < index; ++i) at += static_cast<size_t>(base[at + 2] | base[at + 3] << 8);
  *ace = base + at;
  return TRUE;
}

BOOL GetAclInformation(PACL acl, LPVOID info, DWORD length, ACL_INFORMATION_CLASS kind) {
  if (!acl || !info || !parse_acl(acl)) return fail(ERROR_INVALID_PARAMETER);
  if (kind == AclRevisionInformation) {
    if (length < sizeof(ACL_REVISION_INFORMATION)) return fail(ERROR_INSUFFICIENT_BUFFER);
    static_cast<ACL_REVISION_INFORMATION*>(info)->AclRevision = acl->AclRevision;
    return TRUE;
  }
  if (kind == AclSizeInformation) {
    if (length < sizeof(ACL_SIZE_INFORMATION)) return fail(ERROR_INSUFFICIENT_BUFFER);
    auto* base = reinterpret_cast<uint8_t*>(acl);
    size_t used = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) used += static_cast<size_t>(base[used + 2] | base[used + 3] << 8);
    auto* out = static_cast<ACL_SIZE_INFORMATION*>(info);
    out->AceCount = acl->AceCount;
    out->AclBytesInUse = static_cast<DWORD>(used);
    out->AclBytesFree = static_cast<DWORD>(acl->AclSize - used);
    return TRUE;
  }
  return fail(ERROR_INVALID_PARAMETER);
}
