#pragma once

// Shared enumerations of the utility library.

using TDateTime = double; // days since 1899-12-30; the fraction is the time of day

enum TTriState : int { tsUnknown, tsFalse, tsTrue };
enum TNotificationType : int { ntInfo, ntSuccess, ntError, ntWarning };
enum TNodeVisitOrder : int { nvoPreOrder, nvoInOrder, nvoPostOrder };
