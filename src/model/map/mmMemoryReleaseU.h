#pragma once

// Giving memory back to the system once a map is closed. The C library keeps
// what a large map freed in its heap (the pages stay with the process, and a
// system monitor shows the program at its peak); trimming the heap returns
// the free pages. Called by the program after a map closes; cheap when there
// is nothing to give back. GUI thread only.

// Called once at start-up, before any map is opened: blocks of 16 MiB and
// more get mappings of their own, which go back to the system when freed.
// Without a fixed threshold the C library raises it (up to 32 MiB) after the
// first large block is freed, and the buffers of the next large open or save
// stay in the heaps of the threads that made them.
void MmConfigureHeap();
// Trims the heap now (on the GNU C library; elsewhere nothing).
void MmReleaseFreedMemory();
// Trims the heap once the work queued now (deferred deletions of the closed
// map's windows) has run: a single-shot timer, restarted by each call.
void MmReleaseFreedMemorySoon();
