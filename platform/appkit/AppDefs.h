#pragma once
// Message codes and type codes that the kit itself defines.

#include "platform/support/SupportDefs.h"

// Asks a looper to quit; a window or the application answers through QuitRequested().
constexpr uint32 B_QUIT_REQUESTED = '_QRQ';
// Entries handed to the application (opened with it, dropped on it, chosen in a file panel),
// in the field "refs" of type B_REF_TYPE.
constexpr uint32 B_REFS_RECEIVED = 'RRCV';

// Field type codes of BMessage.
constexpr uint32 B_REF_TYPE = 'RREF';
constexpr uint32 B_STRING_TYPE = 'CSTR';
constexpr uint32 B_INT32_TYPE = 'LONG';
constexpr uint32 B_INT64_TYPE = 'LLNG';
constexpr uint32 B_BOOL_TYPE = 'BOOL';
