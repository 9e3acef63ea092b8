#pragma once
// The service manager of the prefix: services are the keys under
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services, with their start
// type in "Start", their program in "ImagePath" and their current state in
// "Status" (the SERVICE_* state numbers), so that every process of the
// installation sees one state. Starting or stopping changes the state only:
// the stand-in services have no program that must run for them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

#define SERVICE_WIN32_OWN_PROCESS 0x00000010
#define SERVICE_BOOT_START 0x00000000
#define SERVICE_SYSTEM_START 0x00000001
#define SERVICE_AUTO_START 0x00000002
#define SERVICE_DEMAND_START 0x00000003
#define SERVICE_DISABLED 0x00000004
#define SERVICE_STOPPED 0x00000001
#define SERVICE_START_PENDING 0x00000002
#define SERVICE_STOP_PENDING 0x00000003
#define SERVICE_RUNNING 0x00000004

namespace qv::services {

inline constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

struct Service {
  std::string name;          // the key's name
  std::string display_name;  // "DisplayName", else the name
  std::string image_path;
  DWORD start_type = SERVICE_DEMAND_START;
  DWORD state = SERVICE_STOPPED;
};

// Each returns ERROR_SUCCESS or the Windows error (ERROR_SERVICE_EXISTS,
// ERROR_SERVICE_DOES_NOT_EXIST, ERROR_SERVICE_ALREADY_RUNNING,
// ERROR_SERVICE_DISABLED, ERROR_SERVICE_NOT_ACTIVE, or a registry error such
// as ERROR_ACCESS_DENIED). Names are compared without regard to case.
DWORD install(const Service& service);  // stopped; an existing key keeps its values but the given ones
DWORD remove(std::string_view name);
DWORD start(std::string_view name);
DWORD stop(std::string_view name);
// A key without "Start" is not a service (as the Services key also holds
// drivers' and others' keys).
std::optional<Service> query(std::string_view name);
// The services in name order.
std::vector<Service> list();

}  // namespace qv::services
