#pragma once

#include "platform/gui/WindowSystem.h"

namespace vq {

class RuntimeClass;

// The offset of a network interface's event types from the device types they match.
inline constexpr int kNetworkEventOffset = 1000;

// The event type a command of the "Device Events" or "Network Events" popup creates: the device
// type from a device or class editor, the network type from a network editor; 0 for a command that
// creates nothing there (errors, discovery, the response events of an interface, any other).
int EventTypeOfCommand(UINT command, bool network);

// The class of the event type's Main page; null for a type edited with Filter and Report only.
const RuntimeClass* MainPageOf(int type);

} // namespace vq
