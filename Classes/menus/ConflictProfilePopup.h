// ConflictProfilePopup.h - the account-conflict popup offered when a social login finds the account's
// stored record. This base keeps the stored record's values; the popup screen adds its panel and the
// two choices.
#pragma once

#include <cstdint>
#include <string>

#include "ui/BaseLayer.h"

class ConflictProfilePopup : public BaseLayer {
 public:
  // Null when the colour layer's set-up fails; the caller adds the popup.
  static ConflictProfilePopup* createPopup(const std::string& key, const std::string& name, int64_t money,
                                           int64_t score, int hintItemNum, int shuffleItemNum,
                                           int addingTimeItemNum, const std::string& achievements);

  const std::string& getKey() const { return key; }
  const std::string& getName() const { return name; }
  int64_t getMoney() const { return money; }
  int64_t getScore() const { return score; }
  int getHintItemNum() const { return hintItemNum; }
  int getShuffleItemNum() const { return shuffleItemNum; }
  int getAddingTimeItemNum() const { return addingTimeItemNum; }
  const std::string& getAchievements() const { return achievements; }

 protected:
  ConflictProfilePopup() = default;
  virtual bool initWithRecord(const std::string& key, const std::string& name, int64_t money, int64_t score,
                              int hintItemNum, int shuffleItemNum, int addingTimeItemNum,
                              const std::string& achievements);

  std::string key;  // the social id under which the record is stored
  std::string name;
  int64_t money = 0;
  int64_t score = 0;
  int hintItemNum = 0;
  int shuffleItemNum = 0;
  int addingTimeItemNum = 0;
  std::string achievements;
};
