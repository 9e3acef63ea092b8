/*
 * Takes services through install, start, stop, query and remove, and checks the code returned for
 * each step taken out of order. The state lives in the registry under the Services key, so one
 * test reads it there directly as well as through query. A second test sets ReadOnlyHKLM to act as
 * a user without administrator rights.
 */
#include <gtest/gtest.h>

#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "registry/services.h"
#include "registry/winreg.h"

namespace {

TEST(Services, InstalledStartedStoppedAndRemoved) {
  qv::ScopedTestPrefix prefix;
  qv::services::Service w3;
  w3.name = "W3SVC";
  w3.display_name = "Service de publication World Wide Web";
  w3.start_type = SERVICE_AUTO_START;
  ASSERT_EQ(qv::services::install(w3), DWORD{ERROR_SUCCESS});
  // A freshly installed service is stopped, even with an automatic start type.
  EXPECT_EQ(qv::services::stop("w3svc"), DWORD{ERROR_SERVICE_NOT_ACTIVE});
  EXPECT_EQ(qv::services::start("w3svc"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(qv::services::start("W3SVC"), DWORD{ERROR_SERVICE_ALREADY_RUNNING});
  auto s = qv::services::query("W3svc");
  ASSERT_TRUE(s);
  // Lookups ignore case, but the name comes back as it was installed.
  EXPECT_EQ(s->name, "W3SVC");
  EXPECT_EQ(s->state, DWORD{SERVICE_RUNNING});
  EXPECT_EQ(s->start_type, DWORD{SERVICE_AUTO_START});
  // The state is the registry's, as every process of the installation reads it.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\W3SVC", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // Starts at 0 so that a failed query below shows up as a wrong state.
  DWORD value = 0, size = sizeof value;
  RegQueryValueExA(key, "Status", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(value, DWORD{SERVICE_RUNNING});
  RegCloseKey(key);
  EXPECT_EQ(qv::services::stop("W3SVC"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_STOPPED});

  // Reinstalling keeps the state and changes what is given.
  ASSERT_EQ(qv::services::start("W3SVC"), DWORD{ERROR_SUCCESS});
  // Disabling does not stop a running service; it takes effect at the next start, which is refused
  // below.
  w3.start_type = SERVICE_DISABLED;
  ASSERT_EQ(qv::services::install(w3), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_RUNNING});
  ASSERT_EQ(qv::services::stop("W3SVC"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(qv::services::start("W3SVC"), DWORD{ERROR_SERVICE_DISABLED});

  // A key without a start type is no service.
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(qv::services::query("Tcpip"));
  EXPECT_EQ(qv::services::list().size(), 1u);

  EXPECT_EQ(qv::services::remove("w3svc"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(qv::services::remove("w3svc"), DWORD{ERROR_SERVICE_DOES_NOT_EXIST});
  EXPECT_EQ(qv::services::start("Missing"), DWORD{ERROR_SERVICE_DOES_NOT_EXIST});
  // A backslash would make the name a path of keys: a lookup reports no such service, while
  // install rejects the name itself.
  EXPECT_EQ(qv::services::start("a\\b"), DWORD{ERROR_SERVICE_DOES_NOT_EXIST});
  qv::services::Service bad;
  bad.name = "x\\y";
  EXPECT_EQ(qv::services::install(bad), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(Services, AUserWithoutAdministratorRightsChangesNothing) {
  qv::ScopedTestPrefix prefix;
  qv::services::Service w3;
  w3.name = "W3SVC";
  w3.start_type = SERVICE_AUTO_START;
  ASSERT_EQ(qv::services::install(w3), DWORD{ERROR_SUCCESS});
  qv::settings::set_override("ReadOnlyHKLM", "1");
  EXPECT_EQ(qv::services::start("W3SVC"), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(qv::services::install(w3), DWORD{ERROR_ACCESS_DENIED});
  qv::settings::clear_override("ReadOnlyHKLM");
  // Still stopped, so the refused start left the stored state alone.
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_STOPPED});
}

}  // namespace
