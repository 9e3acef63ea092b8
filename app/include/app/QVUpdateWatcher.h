#pragma once
// The update watcher: a thread that waits on the named manual-reset event
// "UPDATEVORNA_IN_PROGRESS" (another program of the installation sets it
// before it replaces the servers) and then closes the viewer's main window
// with WM_CLOSE. It never touches the application's objects: the
// user-interface thread publishes the main window's handle, and a signal
// that comes before there is one is kept and acted on when it is published.

#include "base/windef.h"

#define QV_UPDATE_EVENT_NAME "UPDATEVORNA_IN_PROGRESS"

// Starts the watcher (once per process; a second call while it runs does
// nothing). FALSE when the thread cannot be started.
BOOL StartUpdateWatcher();
// The main window to close (null: none now). Called by the user-interface
// thread when the main window exists and when it goes.
void PublishMainWindow(HWND hwnd);
// Wakes the watcher, waits for its end and forgets any kept signal.
void StopUpdateWatcher();
// Whether the watcher saw the event (for the start-up's and tests' checks).
BOOL UpdateWatcherSignalled();
