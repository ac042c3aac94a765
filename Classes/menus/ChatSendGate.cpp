// ChatSendGate.cpp - the chat's rate limit on the steady clock.
#include "menus/ChatSendGate.h"

#include "engine/platform/Clock.h"

bool ChatSendGate::trySend() {
  const double now = engine::Clock::steadyTime();
  if (lastSendTime && now - *lastSendTime <= kSeconds) return false;
  lastSendTime = now;
  return true;
}
