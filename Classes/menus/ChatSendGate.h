// ChatSendGate.h - the chat's rate limit: one message per 5 s, measured on the steady clock so that a
// device clock set back can neither block sending nor let messages through faster.
#pragma once

#include <optional>

class ChatSendGate {
 public:
  static constexpr double kSeconds = 5.0;

  // True, and the moment is taken, when no message was sent yet or strictly more than kSeconds passed.
  bool trySend();

 private:
  std::optional<double> lastSendTime;  // steady seconds of the last message sent
};
