#pragma once

// Where an exception was made. Every throw in the program (its own code,
// the C++ library's, Qt's) records the call stack of the throwing thread as
// it is at the throw, before unwinding takes it apart; a report made later
// (in a catch block far up, or queued to the window's thread) shows that
// stack, not the one of the place that reports. The last few throws are
// kept, each found again by its exception object.
//
// Code that catches an exception on its way may add a remark to it (what it
// took back, what may be left half done); the report shows it.
//
// Frames are named where the program exports its symbols (it is linked with
// its symbols exported); others show as module and offset.

#include <QString>
#include <QStringList>
#include <exception>

// The call stack where aError was thrown, one frame per line, the throwing
// function first; empty when that throw is no longer kept (or aError was
// made without being thrown). A throw is found by its object's address and
// type: an exception made without a throw, at the address of an earlier one
// of the same type, would show that one's stack.
QString KzThrowSiteCallStack(const std::exception_ptr& aError);

// Adds aRemark to aError (kept with its throw; nothing when that throw is
// no longer kept). Never throws.
void KzAddExceptionRemark(const std::exception_ptr& aError, const QString& aRemark);
// The remarks added to aError, oldest first.
QStringList KzExceptionRemarks(const std::exception_ptr& aError);

// aCount return addresses (as backtrace() gives them) as text, one frame per
// line: "function + 0xoffset (module)" or "module + 0xoffset".
QString KzFormatCallStack(void* const* aFrames, int aCount);

// The index of the first of aCount return addresses past the frame of
// aFunction (the code that took the stack, and what it called: a sanitizer's
// stand-ins), when one of the first few frames lies in aFunction; else 0.
int KzFramesAfter(void* const* aFrames, int aCount, const void* aFunction);
