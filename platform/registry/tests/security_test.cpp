/*
 * Checks the calls that build access lists, attach them to registry keys and files, and switch
 * token privileges. Rights go out through set_everyone, which sets a one-entry list by object
 * name, and come back through dacl_of, which flattens the list into Entry values for has to
 * compare. The ReadOnlyHKLM setting plays the user without administrator rights, so it has to be
 * cleared before a step that needs the administrator. The list test works in memory; the others
 * run under their own ScopedTestPrefix.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "registry/aclapi.h"
#include "registry/winreg.h"

namespace fs = std::filesystem;

namespace {

// The checks expect this mask back bit for bit, on the object it was set on and on those that
// inherit it.
constexpr DWORD kFullRights = 0x101FFFFF;

// One ACE copied out of its list. It holds no pointer into the ACL, so it stays valid after the
// list is freed.
struct Entry {
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
  std::string sid;
};

// Builds the text form from the binary SID: byte 1 holds the number of subauthorities, byte 7 the
// low byte of the six-byte authority, and the 4-byte subauthorities start at byte 8. Authority 5
// with 32 and 545 gives S-1-5-32-545. The higher authority bytes are ignored, which is enough for
// the authorities 1 and 5 used here.
std::string sid_text(PSID sid) {
  const auto* b = static_cast<const BYTE*>(sid);
  std::string out = "S-1-" + std::to_string(b[7]);
  for (BYTE i = 0; i < b[1]; ++i) {
    DWORD v;
    std::memcpy(&v, b + 8 + 4 * i, 4);
    out += "-" + std::to_string(v);
  }
  return out;
}

// Walks the ACL by index and copies each ACE. It also expects no free bytes, so a list passed here
// must be exactly as large as its entries need.
std::vector<Entry> entries(PACL acl) {
  std::vector<Entry> out;
  ACL_SIZE_INFORMATION size{};
  EXPECT_TRUE(GetAclInformation(acl, &size, sizeof size, AclSizeInformation));
  EXPECT_EQ(size.AclBytesFree, DWORD{0});
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* p = nullptr;
    EXPECT_TRUE(GetAce(acl, i, &p));
    // Allowed and denied ACEs share one layout, so this cast reads both and AceType tells them
    // apart. SidStart is the first DWORD of the SID stored inside the ACE, hence its address
    // serves as the SID.
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(p);
    out.push_back({ace->Header.AceType, ace->Header.AceFlags, ace->Mask, sid_text(&ace->SidStart)});
  }
  return out;
}

// Reads the DACL by object name. The returned dacl points into the descriptor sd, so the entries
// are copied before LocalFree releases it, and dacl itself must not be freed.
std::vector<Entry> dacl_of(const char* name, SE_OBJECT_TYPE type) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  EXPECT_EQ(GetNamedSecurityInfoA(name, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
            DWORD{ERROR_SUCCESS})
      << name;
  if (!sd) return {};
  auto out = entries(dacl);
  LocalFree(sd);
  return out;
}

// What the repair program does: one entry for Everyone, set as the DACL.
DWORD set_everyone(const char* name, SE_OBJECT_TYPE type, DWORD rights) {
  // Building the SID and the list must succeed, but the code from the final set is handed back
  // unchecked, because callers also test refusals with it.
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  EXPECT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPLICIT_ACCESS_A ea{};
  ea.grfAccessPermissions = rights;
  ea.grfAccessMode = SET_ACCESS;
  ea.grfInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  ea.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  // With TRUSTEE_IS_SID this field carries the SID pointer itself, not text, which is why the cast
  // is needed.
  ea.Trustee.ptstrName = static_cast<LPSTR>(everyone);
  PACL acl = nullptr;
  EXPECT_EQ(SetEntriesInAclA(1, &ea, nullptr, &acl), DWORD{ERROR_SUCCESS});
  std::string object = name;
  DWORD rc = SetNamedSecurityInfoA(object.data(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
  LocalFree(acl);
  FreeSid(everyone);
  return rc;
}

// Compares the flags as a whole: an inherited entry does not match the same entry set directly,
// since INHERITED_ACE differs.
bool has(const std::vector<Entry>& list, const Entry& e) {
  for (const auto& x : list)
    if (x.type == e.type && x.flags == e.flags && x.mask == e.mask && x.sid == e.sid) return true;
  return false;
}

TEST(AccessLists, EntriesSetGrantedDeniedAndRevoked) {
  EXPLICIT_ACCESS_A ea[3] = {};
  char everyone[] = "Everyone", users[] = "Users", nobody[] = "Nobody";
  // Everyone appears twice: SET_ACCESS gives it GENERIC_READ and the later GRANT_ACCESS adds
  // GENERIC_WRITE, 0x80000000 | 0x40000000 = 0xC0000000, so three requests end up as two entries.
  ea[0] = {GENERIC_READ, SET_ACCESS, CONTAINER_INHERIT_ACE, {nullptr, NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_NAME, TRUSTEE_IS_WELL_KNOWN_GROUP, everyone}};
  ea[1] = {KEY_SET_VALUE, DENY_ACCESS, 0, {nullptr, NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_NAME, TRUSTEE_IS_ALIAS, users}};
  ea[2] = {GENERIC_WRITE, GRANT_ACCESS, CONTAINER_INHERIT_ACE, {nullptr, NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_NAME, TRUSTEE_IS_WELL_KNOWN_GROUP, everyone}};
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclA(3, ea, nullptr, &acl), DWORD{ERROR_SUCCESS});
  auto list = entries(acl);
  ASSERT_EQ(list.size(), 2u);
  // Denials first.
  EXPECT_EQ(list[0].type, ACCESS_DENIED_ACE_TYPE);
  EXPECT_EQ(list[0].sid, "S-1-5-32-545");
  EXPECT_EQ(list[1].mask, GENERIC_READ | GENERIC_WRITE);
  EXPECT_EQ(list[1].sid, "S-1-1-0");
  // Revoking on top of it leaves the other trustee.
  EXPLICIT_ACCESS_A revoke = {0, REVOKE_ACCESS, 0, {nullptr, NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_NAME, TRUSTEE_IS_ALIAS, users}};
  PACL next = nullptr;
  ASSERT_EQ(SetEntriesInAclA(1, &revoke, acl, &next), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(entries(next).size(), 1u);
  EXPLICIT_ACCESS_A unknown = {0, SET_ACCESS, 0, {nullptr, NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_NAME, TRUSTEE_IS_USER, nobody}};
  PACL none = nullptr;
  EXPECT_EQ(SetEntriesInAclA(1, &unknown, nullptr, &none), DWORD{ERROR_NONE_MAPPED});
  EXPECT_EQ(none, nullptr);
  // A damaged list is refused.
  acl->AceCount = 9;
  // The count now claims 9 entries while the list was built for 2, so walking it would run past
  // its end.
  EXPECT_FALSE(IsValidAcl(acl));
  EXPECT_EQ(SetEntriesInAclA(1, &revoke, acl, &none), DWORD{ERROR_INVALID_ACL});
  LocalFree(acl);
  LocalFree(next);
}

TEST(NamedSecurity, KeyRightsAreSetAndInherited) {
  qv::ScopedTestPrefix prefix;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical\\options", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // By default: inherited from the root, Everyone absent.
  auto before = dacl_of("MACHINE\\SOFTWARE\\Brevanix", SE_REGISTRY_KEY);
  EXPECT_TRUE(has(before, {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE | OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                           GENERIC_ALL, "S-1-5-32-544"}));
  for (const auto& e : before) EXPECT_NE(e.sid, "S-1-1-0");

  ASSERT_EQ(set_everyone("MACHINE\\SOFTWARE\\Brevanix", SE_REGISTRY_KEY, kFullRights), DWORD{ERROR_SUCCESS});
  auto own = dacl_of("machine\\software\\brevanix", SE_REGISTRY_KEY);
  // Set directly on this key, the entry lacks INHERITED_ACE; on options, two levels down, the same
  // mask carries it.
  EXPECT_TRUE(has(own, {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kFullRights, "S-1-1-0"}));
  auto child = dacl_of("MACHINE\\SOFTWARE\\Brevanix\\Vorna_medical\\options", SE_REGISTRY_KEY);
  EXPECT_TRUE(has(child, {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE | OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                          kFullRights, "S-1-1-0"}));
  // The classes root is a view of the machine's classes key.
  ASSERT_EQ(set_everyone("CLASSES_ROOT\\CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}", SE_REGISTRY_KEY,
                         READ_CONTROL),
            DWORD{ERROR_SUCCESS});
  // Written through CLASSES_ROOT and read through MACHINE, with 11CF in place of 11cf, so this
  // covers the shared key and the lookup that ignores case.
  EXPECT_TRUE(has(dacl_of("MACHINE\\SOFTWARE\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}", SE_REGISTRY_KEY),
                  {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, READ_CONTROL, "S-1-1-0"}));

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  EXPECT_EQ(GetNamedSecurityInfoA("MACHINE\\SOFTWARE\\Missing", SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &sd),
            DWORD{ERROR_FILE_NOT_FOUND});
  // NOWHERE is not a known root, so the name itself is rejected; above, the root was valid and the
  // key was absent.
  EXPECT_EQ(GetNamedSecurityInfoA("NOWHERE\\X", SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &sd),
            DWORD{ERROR_INVALID_PARAMETER});
}

// The repair program's purpose: after the administrator gave Everyone full
// access, a user without administrator rights writes the product's keys.
TEST(NamedSecurity, ANonAdministratorWritesARepairedKey) {
  qv::ScopedTestPrefix prefix;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", &key), ERROR_SUCCESS);
  RegCloseKey(key);

  qv::settings::set_override("ReadOnlyHKLM", "1");
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", 0, KEY_SET_VALUE, &key),
            ERROR_ACCESS_DENIED);
  // Only the administrator may change rights.
  EXPECT_EQ(set_everyone("MACHINE\\SOFTWARE\\Brevanix", SE_REGISTRY_KEY, kFullRights), DWORD{ERROR_ACCESS_DENIED});
  // Changing rights takes the administrator, so the setting is lifted for this one call and put
  // back before the user's writes.
  qv::settings::clear_override("ReadOnlyHKLM");
  ASSERT_EQ(set_everyone("MACHINE\\SOFTWARE\\Brevanix", SE_REGISTRY_KEY, kFullRights), DWORD{ERROR_SUCCESS});
  qv::settings::set_override("ReadOnlyHKLM", "1");

  // The grant sits on the parent Brevanix; Vorna_medical, which existed before it, gets the right
  // by inheritance.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  DWORD one = 1;
  EXPECT_EQ(RegSetValueExA(key, "RegisterDLL", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical\\new", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical\\new"), ERROR_SUCCESS);
  // Elsewhere the machine stays read-only.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0, KEY_SET_VALUE, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other\\x", &key), ERROR_ACCESS_DENIED);
  qv::settings::clear_override("ReadOnlyHKLM");
}

TEST(NamedSecurity, FileRightsInheritWithoutTouchingTheHost) {
  qv::ScopedTestPrefix prefix;
  prefix.write("C:\\Product\\data\\a.txt", "a");
  fs::path host = prefix.host("C:\\Product\\data\\a.txt");
  // The host's permission bits are taken before the change, to show that the DACL is kept apart
  // from them.
  auto mode_before = fs::status(host).permissions();
  ASSERT_EQ(set_everyone("C:\\Product", SE_FILE_OBJECT, kFullRights), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(fs::status(host).permissions(), mode_before);
  // A folder gets the entry as inheritable, a file as effective only.
  EXPECT_TRUE(has(dacl_of("c:\\product\\DATA", SE_FILE_OBJECT),
                  {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE | OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kFullRights,
                   "S-1-1-0"}));
  EXPECT_TRUE(has(dacl_of("C:\\Product\\data\\a.txt", SE_FILE_OBJECT),
                  {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, kFullRights, "S-1-1-0"}));
  // A denial-free entry that does not propagate reaches only the children.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID users = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                       &users));
  // CONTAINER_INHERIT_ACE passes the entry to subfolders, not files, and NO_PROPAGATE_INHERIT_ACE
  // stops it after one level: data gets it with no inherit flags left, while data\deep gets
  // nothing.
  EXPLICIT_ACCESS_A ea = {FILE_WRITE_DATA, GRANT_ACCESS, CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE,
                          {nullptr, NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_SID, TRUSTEE_IS_ALIAS, static_cast<LPSTR>(users)}};
  PACL acl = nullptr;
  // The old list is null, so despite GRANT_ACCESS the new one holds just the Users entry, and
  // setting it drops the earlier Everyone entry.
  ASSERT_EQ(SetEntriesInAclA(1, &ea, nullptr, &acl), DWORD{ERROR_SUCCESS});
  char product[] = "C:\\Product";
  ASSERT_EQ(SetNamedSecurityInfoA(product, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr),
            DWORD{ERROR_SUCCESS});
  LocalFree(acl);
  FreeSid(users);
  // The folder deep is created after the DACL was set, so the reads below cover an object that did
  // not exist at that time.
  prefix.write("C:\\Product\\data\\deep\\b.txt", "b");
  EXPECT_TRUE(has(dacl_of("C:\\Product\\data", SE_FILE_OBJECT),
                  {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, FILE_WRITE_DATA, "S-1-5-32-545"}));
  for (const auto& e : dacl_of("C:\\Product\\data\\deep", SE_FILE_OBJECT)) EXPECT_NE(e.mask, DWORD{FILE_WRITE_DATA});
  // The SET above replaced Everyone's entry: nothing of it is left below.
  for (const auto& e : dacl_of("C:\\Product\\data\\a.txt", SE_FILE_OBJECT)) EXPECT_NE(e.sid, "S-1-1-0");

  // Places no tool may change, and objects that are missing.
  EXPECT_EQ(set_everyone("C:\\", SE_FILE_OBJECT, kFullRights), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(set_everyone("C:\\WINDOWS", SE_FILE_OBJECT, kFullRights), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(set_everyone("/etc", SE_FILE_OBJECT, kFullRights), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(set_everyone("C:\\Missing", SE_FILE_OBJECT, kFullRights), DWORD{ERROR_FILE_NOT_FOUND});
}

TEST(Privileges, EnabledForAnAdministratorOnly) {
  qv::ScopedTestPrefix prefix;
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  LUID debug{};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_DEBUG_NAME, &debug));
  EXPECT_EQ(debug.LowPart, DWORD{20});
  LUID bogus{};
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &bogus));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_SUCH_PRIVILEGE});

  TOKEN_PRIVILEGES tp{1, {{debug, SE_PRIVILEGE_ENABLED}}};
  qv::settings::set_override("ReadOnlyHKLM", "1");
  // Returns TRUE even though nothing was enabled; the refusal shows in GetLastError, which must be
  // read before another call can overwrite it.
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_ALL_ASSIGNED});
  EXPECT_FALSE(qv::security::privilege_enabled(SE_DEBUG_NAME));
  qv::settings::clear_override("ReadOnlyHKLM");

  TOKEN_PRIVILEGES previous{};
  DWORD length = 0;
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, &previous, &length));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
  EXPECT_TRUE(qv::security::privilege_enabled(SE_DEBUG_NAME));
  EXPECT_EQ(previous.PrivilegeCount, DWORD{1});
  // Attributes of 0 in the previous state mean the privilege was off, which also confirms that the
  // refused attempt changed nothing.
  EXPECT_EQ(previous.Privileges[0].Attributes, DWORD{0});
  tp.Privileges[0].Attributes = 0;
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, nullptr, nullptr));
  EXPECT_FALSE(qv::security::privilege_enabled(SE_DEBUG_NAME));
  EXPECT_TRUE(CloseHandle(token));
  HANDLE other = nullptr;
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &other));
}

}  // namespace
