#pragma once

// What the person is told when memory runs out: a failed allocation
// (std::bad_alloc) while a map opens, a document or notes are shown or a file
// is read to be put into an editor is told as memory that ran out, with the
// name of the map or file, not as the exception's own name.

#include <QString>
#include <exception>

// True when aError is a failed allocation.
bool MtIsOutOfMemory(const std::exception_ptr& aError);
// The sentence for aError: that memory ran out when it is one, else its own
// message.
QString MtExceptionText(const std::exception_ptr& aError);
// "The map "<aFileName>" cannot be opened: memory ran out. ..."
QString MtMapOutOfMemoryText(const QString& aFileName);
