#pragma once
// The layer's own settings (not the program's, which live in the registry).
// A setting "Name" is looked up in this order:
//   1. an override set by a test (set_override)
//   2. the environment variable "QV_" + the name upper-cased (QV_VIRTUALCLOCK)
//   3. key Name of section [platform] of <prefix>/platform.ini
//   4. the default given by the caller
// Names are case-insensitive. Known settings: ReadOnlyHKLM (registry),
// VirtualClock (clock), TestFont (GDI fixed-metric face), Presenter
// (headless|x11), LaunchOutsidePrefix (processes).

#include <string>
#include <string_view>

namespace qv::settings {

std::string get_string(std::string_view name, std::string_view default_value = {});
// The value parsed as a decimal integer (leading blanks and a sign
// allowed); the default when missing or not a number. "true"/"yes"/"on"
// count as 1 and "false"/"no"/"off" as 0.
int get_int(std::string_view name, int default_value = 0);
bool get_bool(std::string_view name, bool default_value = false);
// get_int for a setting read very often (TestFont, at every font creation):
// overrides and the environment are looked up as by get_int, but the value
// from platform.ini is kept per prefix root and not checked against the file
// again (a file check per call cost more than making a font). An edit of
// platform.ini made while the prefix is in use is seen by get_int, not here.
int get_int_kept(std::string_view name, int default_value = 0);

void set_override(std::string_view name, std::string_view value);
void clear_override(std::string_view name);
void clear_overrides();

// Puts the clock in the mode the "VirtualClock" setting names.
void apply_clock_setting();

}  // namespace qv::settings
