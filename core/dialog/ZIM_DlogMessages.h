// ZIM_DlogMessages.h — the C entries that show a formatted message in the framework's message
// box or the platform alert.
#pragma once

// Formats the message (list < 1: the first variable argument is the format; else item index of
// string list list is) and shows it in the message box with the title "Message"; returns the
// text number of the pressed button (5 yes, 6 no, 4 OK).
long ZIM_StrMessage(long flags, long list, long index, ...);
// The same text shown with the platform alert; returns 0.
long OS_StrMessage(short alertType, long list, long index, ...);

// A framework dialog whose description lacks one of its items says so in the message box,
// "Error WAP Initalize ( Item is nil )"; answers the box's result. A message box that lacks its
// own items reports once: the report's box would lack them too and report again without end.
long ZIM_ReportDlogItemMissing();
