#pragma once

// The room a process has left to allocate in under its limits: the limit on
// its address space (RLIMIT_AS, against what it has mapped) and on its data
// (RLIMIT_DATA). Qt's text engine grows its tables without checking that an
// allocation succeeded, so a document laid out near such a limit ends the
// program; work that makes a document piece by piece (a stored document or
// notes coming into an editor) asks for room first and stops with
// std::bad_alloc, which its caller reports, while there is still room to
// report it.

#include <QtGlobal>

// Bytes left under the process's limits; a very large number when it has none.
qint64 MtMemoryRoom();
// Raises std::bad_alloc when less than aBytes are left.
void MtEnsureMemoryRoom(qint64 aBytes);

// The room a step of laying out a document asks for: more than one piece of
// a document (a paragraph of up to 40,000 characters and its layout) takes.
inline constexpr qint64 kMtDocumentStepRoom = 64LL * 1024 * 1024;
// The room making a map's views asks for (what Qt allocates for the
// widgets, their first layout and paint).
inline constexpr qint64 kMtMapViewsRoom = 16LL * 1024 * 1024;
