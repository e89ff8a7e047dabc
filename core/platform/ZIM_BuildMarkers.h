// ZIM_BuildMarkers.h — the build markers of the core bundle, each a tag and its value: outside
// tools find "<TAG>value</TAG>" in the delivered bundle, and the code answers the version
// numbers from the same values. This header is their one source: the bundle's build reads the
// #define lines below to test that every marker stands in the bundle.
#pragma once

#define ZIM_VERSION_LIB_TAG 0x00030000
#define ZIM_HEADERTYPE_VA_LIB_TAG 9L
#define ZIM_OS_VERSION_LIB_TAG 1040
#define ZIM_FILE_LIB_TAG "zim3/Zim/OSHelpTools/UOS_ZIMMain"
#define ZIM_RELEASE_VERSION 1
#define ZIM_INTERFACE_VERSION_TAG 1004

// "<TAG>value</TAG>" of one marker, its value spelt as written above.
#define ZIM_MARKER_VALUE_TEXT_(value) #value
#define ZIM_MARKER_VALUE_TEXT(value) ZIM_MARKER_VALUE_TEXT_(value)
#define ZIM_BUILD_MARKER(tag) "<" #tag ">" ZIM_MARKER_VALUE_TEXT(tag) "</" #tag ">"
