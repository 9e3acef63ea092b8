// Permfix's repair on a fresh copy of the sample installation.

#include "tools_fixture.h"
