// ConflictProfilePopup.cpp - the account-conflict popup's factory and kept values.
#include "menus/ConflictProfilePopup.h"

#include "engine/base/Ref.h"

ConflictProfilePopup* ConflictProfilePopup::createPopup(const std::string& key, const std::string& name,
                                                        int64_t money, int64_t score, int hintItemNum,
                                                        int shuffleItemNum, int addingTimeItemNum,
                                                        const std::string& achievements) {
  auto* popup = new (std::nothrow) ConflictProfilePopup();
  return engine::initOrNull(popup, popup != nullptr && popup->initWithRecord(key, name, money, score, hintItemNum,
                                                                             shuffleItemNum, addingTimeItemNum,
                                                                             achievements));
}

bool ConflictProfilePopup::initWithRecord(const std::string& recordKey, const std::string& recordName,
                                          int64_t recordMoney, int64_t recordScore, int hint, int shuffle,
                                          int addingTime, const std::string& progress) {
  if (!initWithColor(engine::Color4B(0, 0, 0, 0))) return false;
  key = recordKey;
  name = recordName;
  money = recordMoney;
  score = recordScore;
  hintItemNum = hint;
  shuffleItemNum = shuffle;
  addingTimeItemNum = addingTime;
  achievements = progress;
  return true;
}
