#pragma once
// Everything of the kernel area.
#include "kernel/prefix.h"
#include "kernel/settings.h"
#include "kernel/winbase.h"
#include "base/crt.h"
