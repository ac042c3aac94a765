// ChatManager.cpp - keeping the room's last messages and trimming the room to them.
#include "manager/ChatManager.h"

#include "manager/GameManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"

bool ChatManager::init() {
  messages.clear();
  chatLayerVisible = true;
  return true;
}

void ChatManager::addNewMessage(const ChatInfor& message) {
  messages.push_back(message);
  if (messages.size() > kMaxMessages) {
    UserManager::getInstance()->removeChat(messages.front().key);
    messages.erase(messages.begin());
  }
  if (auto* menu = dynamic_cast<MainMenuScene*>(GameManager::getInstance()->getCurrentScene()))
    menu->addNewChat(message);
}
