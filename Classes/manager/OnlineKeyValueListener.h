// OnlineKeyValueListener.h - the database listener on the player's "onlineKey" child.
#pragma once

#include "services/database/Database.h"

class OnlineKeyValueListener : public services::database::ValueListener {
 public:
  // Runs on an SDK thread. The stored key arrives as text; the game takes no action on a change.
  void OnValueChanged(const services::database::DataSnapshot& snapshot) override;
  void OnCancelled(const services::database::Error& error, const char* message) override;
};
