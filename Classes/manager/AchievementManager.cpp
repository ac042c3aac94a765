// AchievementManager.cpp - achievement definitions, the player's progress text, claims and the download.
#include "manager/AchievementManager.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GameThread.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/UserManager.h"
#include "utils/JsonReader.h"

namespace {

// Joins two sources into the list of achievements: definitions from a JSON file and the player's
// progress from a text in the profile. The progress map is the master copy; buildList copies its
// values into the list, and setAchievementUsers changes both and saves the text. Statistics come
// in through advanceGroup, which raises the entries of one group. A server text is held back until
// excuteSetAchievementsFromUserDataFunction has run, then merged with the known progress. After
// that either init rebuilds the list at once, or the definitions are downloaded first and init
// follows.
constexpr const char* kDefinitionsFile = "config/achievement.voq";
// Far above any reward the game hands out (200,000 money, 5 items); a definition beyond them is
// refused like a mistyped one, so a claim can never carry the profile to its type's end.
constexpr int64_t kMaxRewardMoney = 1'000'000'000;
constexpr int64_t kMaxRewardItems = 1'000;

std::string writablePath() {
  return engine::FileUtils::getInstance()->getWritablePath() + "/" + kDefinitionsFile;
}

std::string writableFolder() { return engine::FileUtils::getInstance()->getWritablePath() + "/config"; }

// Writes the definitions file; false when the folder or the file could not be written.
bool writeDefinitions(rapidjson::Document& doc) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  if (!files->isDirectoryExist(writableFolder()) && !files->createDirectory(writableFolder())) {
    engine::log("AchievementManager: cannot create the folder of the definitions file");
    return false;
  }
  return JsonManager::getInstance()->writeJsonToFile(doc, writablePath());
}

// The achievements driven by one statistic. The entry `topId` decides for the whole group: once
// its progress is past `cap`, or has reached the statistic, none of `ids` is touched.
struct GroupRule {
  AchievementGroup group;
  bool needsPositive;  // the statistic must be 1 or more
  int topId;
  int64_t cap;  // the top entry's progress must be at most this
  std::vector<int> ids;
};

// A cap is the last progress that may still grow. With the wins cap of 99, a top progress of 99
// can still go to 100, and at 100 the group stops. The cap of 0 for the social login allows a
// single step, from 0 to 1.
const std::vector<GroupRule>& groupRules() {
  static const std::vector<GroupRule> rules = {
      {AchievementGroup::Wins, true, 3, 99, {1, 2, 3}},
      {AchievementGroup::Level, false, 12, 84, {12, 11, 10, 9, 8, 7, 6, 5, 4}},
      {AchievementGroup::Plays, true, 15, 999, {15, 14, 13}},
      {AchievementGroup::WinningStreak, true, 18, 99, {18, 17, 16}},
      {AchievementGroup::LosingStreak, true, 21, 99, {21, 20, 19}},
      {AchievementGroup::ItemsUsed, true, 24, 9999, {24, 23, 22}},
      {AchievementGroup::Money, true, 27, 99999999, {27, 26, 25}},
      {AchievementGroup::MoneySpent, true, 30, 99999999, {30, 29, 28}},
      {AchievementGroup::SocialLogin, true, 31, 0, {31}},
      {AchievementGroup::LoginDays, true, 35, 29, {35, 34, 33, 32}},
  };
  return rules;
}

// The decimal integer (optional sign, digits) at the start of a word; nothing when there is none or it
// does not fit 32 bits. What follows the digits is ignored.
std::optional<int> leadingInt(const std::string& word) {
  const char* begin = word.data();
  const char* end = word.data() + word.size();
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;
  int64_t magnitude = 0;
  for (; begin != end && *begin >= '0' && *begin <= '9'; ++begin) {
    magnitude = magnitude * 10 + (*begin - '0');
    // One more than the largest int is let through, because the smallest int has that magnitude.
    // Checking at every digit also keeps a long run of digits from overflowing the 64-bit sum.
    if (magnitude > int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(value);
}

// A missing member, another type or a number beyond 32 bits all give 0. `object` must be a JSON
// object.
int intMember(const rapidjson::Value& object, const char* name) {
  const auto it = object.FindMember(name);
  return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

int64_t int64Member(const rapidjson::Value& object, const char* name) {
  const auto it = object.FindMember(name);
  return it != object.MemberEnd() && it->value.IsInt64() ? it->value.GetInt64() : 0;
}

std::string stringMember(const rapidjson::Value& object, const char* name) {
  const auto it = object.FindMember(name);
  // Built with the stored length, so a zero character inside the text does not cut it short.
  return it != object.MemberEnd() && it->value.IsString()
             ? std::string(it->value.GetString(), it->value.GetStringLength())
             : std::string();
}

}  // namespace

AchievementManager::AchievementManager() = default;
AchievementManager::~AchievementManager() = default;

// Entries have the form id|progress|claimed and are joined by '*'. "1|5|0*4|12|1" gives id 1 with
// progress 5, unclaimed, and id 4 with progress 12, claimed. An entry with fewer than three parts
// or an unreadable number is dropped alone; the others are kept.
AchievementEntries AchievementManager::parseProgressText(const std::string& text) {
  AchievementEntries entries;
  for (const std::string& entry : HelperManager::getAllSubStringInStringSeparatedSpecialChar(text, '*')) {
    const std::vector<std::string> parts =
        HelperManager::getAllSubStringInStringSeparatedSpecialChar(entry, '|');
    if (parts.size() < 3) continue;
    const std::optional<int> id = leadingInt(parts[0]);
    const std::optional<int> progress = leadingInt(parts[1]);
    if (!id || !progress) continue;
    // The first entry of an id wins.
    entries.try_emplace(*id, CommonAchievementFromUserData{*id, *progress, parts[2] == "1"});
  }
  return entries;
}

// The reverse of parseProgressText, with '*' only between entries; an empty map gives an empty
// text.
std::string AchievementManager::writeProgressText(const AchievementEntries& entries) {
  std::string text;
  for (const auto& [id, entry] : entries) {
    if (!text.empty()) text += '*';
    text +=
        std::to_string(entry.id) + "|" + std::to_string(entry.progress) + "|" + (entry.claimed ? "1" : "0");
  }
  return text;
}

// Reads leniently: an item that is not an object is skipped, and a missing or mistyped field
// becomes 0 or an empty text while its item stays. Downloads have to pass the stricter
// checkDownloadedDefinitions before they are stored.
std::vector<CommonAchievement> AchievementManager::parseDefinitions(const rapidjson::Value& root) {
  std::vector<CommonAchievement> definitions;
  if (!root.IsObject()) return definitions;
  const auto array = root.FindMember("achievement");
  if (array == root.MemberEnd() || !array->value.IsArray()) return definitions;
  for (const rapidjson::Value& item : array->value.GetArray()) {
    if (!item.IsObject()) continue;
    CommonAchievement a;
    a.id = intMember(item, "id");
    a.title = stringMember(item, "title");
    a.description = stringMember(item, "description");
    a.totalNeed = intMember(item, "totalNeed");
    a.rewardDiamond = int64Member(item, "rewardDiamond");
    a.rewardItemHint = intMember(item, "rewardItemHint");
    a.rewardItemRefes = intMember(item, "rewardItemRefes");
    a.rewardItemAddTime = intMember(item, "rewardItemAddTime");
    definitions.push_back(std::move(a));
  }
  return definitions;
}

// All or nothing: one bad item refuses the whole download. Texts and rewards may be left out, but
// those present need the right type, and a reward must lie between 0 and its limit. The id and a
// goal of at least 1 are required.
bool AchievementManager::checkDownloadedDefinitions(const rapidjson::Value& array) {
  if (!array.IsArray() || array.Empty()) return false;
  for (const rapidjson::Value& item : array.GetArray()) {
    if (!item.IsObject()) return false;
    const auto id = item.FindMember("id");
    if (id == item.MemberEnd() || !id->value.IsInt() || id->value.GetInt() < ACHIEVEMENT_FIRST ||
        id->value.GetInt() > ACHIEVEMENT_LAST) {
      return false;
    }
    const auto need = item.FindMember("totalNeed");
    if (need == item.MemberEnd() || !need->value.IsInt() || need->value.GetInt() < 1) return false;
    for (const char* text : {"title", "description"}) {
      const auto it = item.FindMember(text);
      if (it != item.MemberEnd() && !it->value.IsString()) return false;
    }
    for (const char* reward : {"rewardDiamond", "rewardItemHint", "rewardItemRefes", "rewardItemAddTime"}) {
      const auto it = item.FindMember(reward);
      if (it == item.MemberEnd()) continue;
      const bool money = std::string(reward) == "rewardDiamond";
      const bool ok = money ? it->value.IsInt64() : it->value.IsInt();
      // The type result is tested first, because GetInt64 may only be called on a value that holds
      // an integer.
      if (!ok || it->value.GetInt64() < 0) return false;
      if (it->value.GetInt64() > (money ? kMaxRewardMoney : kMaxRewardItems)) return false;
    }
  }
  return true;
}

void AchievementManager::buildList(const rapidjson::Value& root) {
  achievements.clear();
  if (!achievementsFromUserData) {
    // Before the server's text arrives (or without a server) the user file's text holds the claims.
    achievementsFromUserData =
        std::make_unique<AchievementEntries>(parseProgressText(UserManager::getInstance()->getAchievement()));
  }
  for (CommonAchievement& a : parseDefinitions(root)) {
    // Keeps progress already known and adds an entry at 0 for a definition new to the player.
    // advanceGroup and setAchievementUsers depend on this, as they pass over ids that have no
    // entry.
    const auto [it, added] =
        achievementsFromUserData->try_emplace(a.id, CommonAchievementFromUserData{a.id, 0, false});
    a.progress = it->second.progress;
    a.claimed = it->second.claimed;
    achievements.push_back(std::move(a));
  }
}

void AchievementManager::setachievementsFromUserData(const std::string& text) {
  userData = text;
  // Until then the text is only remembered; excuteSetAchievementsFromUserDataFunction hands it in
  // again once the flag is set.
  if (!userDataReady) return;
  // The server's text is merged with the user file's, so a claim made offline is never undone.
  AchievementEntries merged =
      mergeProgress(parseProgressText(text), parseProgressText(UserManager::getInstance()->getAchievement()));
  if (achievementsFromUserData) merged = mergeProgress(merged, *achievementsFromUserData);
  // An empty result leaves the map as it was; if there is none yet, buildList creates it.
  if (!merged.empty()) achievementsFromUserData = std::make_unique<AchievementEntries>(std::move(merged));
  if (needToDownAchiementConfig) {
    downloadDefinitions();
  } else {
    init();
  }
}

// Takes the higher progress for each id, and claimed if either side says so. Merging "1|5|0" with
// "1|3|1" gives progress 5, claimed. Ids found on one side only are kept.
AchievementEntries AchievementManager::mergeProgress(const AchievementEntries& a,
                                                     const AchievementEntries& b) {
  AchievementEntries merged = a;
  for (const auto& [id, entry] : b) {
    const auto [it, added] = merged.try_emplace(id, entry);
    if (added) continue;
    it->second.progress = std::max(it->second.progress, entry.progress);
    it->second.claimed = it->second.claimed || entry.claimed;
  }
  return merged;
}

// Replaces the known progress without merging, unlike setachievementsFromUserData, so progress
// found only in the old map is gone.
void AchievementManager::adoptProgressText(const std::string& text) {
  achievementsFromUserData = std::make_unique<AchievementEntries>(parseProgressText(text));
  init();
}

std::string AchievementManager::getachievementsFromUserData() const {
  return achievementsFromUserData ? writeProgressText(*achievementsFromUserData) : std::string();
}

bool AchievementManager::setAchievementUsers(ACHIEVEMENT_ID id, int value, bool claimed) {
  if (!achievementsFromUserData) return false;
  const auto entry = achievementsFromUserData->find(id);
  if (entry == achievementsFromUserData->end()) return false;
  // A claimed entry is final: un-claiming it would let its reward be paid again.
  if (entry->second.claimed) return false;
  if (claimed) {
    // A reward is paid for a claim, so only a complete achievement with a known goal can be claimed.
    const auto definition = std::find_if(achievements.begin(), achievements.end(),
                                         [id](const CommonAchievement& a) { return a.id == id; });
    // A claim is measured by the progress already stored, not by `value`: with a goal of 10, a
    // stored 12 is accepted and a stored 8 refused.
    if (definition == achievements.end() || entry->second.progress < definition->totalNeed) return false;
  } else if (entry->second.progress >= value) {
    return false;
  }
  entry->second.progress = value;
  entry->second.claimed = claimed;
  // The list holds copies, so it is brought in line with the map before the save.
  for (CommonAchievement& a : achievements) {
    if (a.id == id) {
      a.progress = value;
      a.claimed = claimed;
    }
  }
  saveProgressText();
  return true;
}

// The pointer leads into the map and is valid only until the map is replaced, as adoptProgressText
// and a merge do. Null means that the id has no entry.
const CommonAchievementFromUserData* AchievementManager::getAchivementData(ACHIEVEMENT_ID id) const {
  if (!achievementsFromUserData) return nullptr;
  const auto it = achievementsFromUserData->find(id);
  return it == achievementsFromUserData->end() ? nullptr : &it->second;
}

std::vector<CommonAchievement> AchievementManager::getAchievementUsers() const { return achievements; }

bool AchievementManager::hasAchievementComplete() const {
  // Looks for a reward waiting to be collected: goal reached, not yet claimed.
  return std::any_of(achievements.begin(), achievements.end(),
                     [](const CommonAchievement& a) { return !a.claimed && a.progress >= a.totalNeed; });
}

void AchievementManager::setNeedToDownAchiementConfig(bool need) { needToDownAchiementConfig = need; }

// A negative version means that none is waiting to be adopted.
void AchievementManager::setAnnouncedAchievementVersion(int version) { announcedVersion = version; }

void AchievementManager::excuteSetAchievementsFromUserDataFunction() {
  userDataReady = true;
  // Copied first, because the call assigns its argument to userData and would otherwise be given a
  // reference to that same string.
  const std::string text = userData;
  setachievementsFromUserData(text);
}

void AchievementManager::advanceGroup(AchievementGroup group, int64_t statistic) {
  const auto rule = std::find_if(groupRules().begin(), groupRules().end(),
                                 [group](const GroupRule& r) { return r.group == group; });
  if (rule == groupRules().end()) return;
  if (rule->needsPositive && statistic < 1) return;
  const CommonAchievementFromUserData* top = getAchivementData(static_cast<ACHIEVEMENT_ID>(rule->topId));
  // Also ends here when the top entry does not exist, for instance before any list was built.
  if (top == nullptr || top->progress > rule->cap || top->progress >= statistic) return;
  // Progress is a 32-bit number; a larger statistic counts as the largest progress.
  const int value = static_cast<int>(std::min<int64_t>(statistic, std::numeric_limits<int>::max()));
  for (const int id : rule->ids) {
    const CommonAchievementFromUserData* entry = getAchivementData(static_cast<ACHIEVEMENT_ID>(id));
    if (entry == nullptr) continue;
    // Passing the entry's own flag leaves claims alone: a claimed entry is refused as final, and
    // an unclaimed one takes the growth path. Each entry that changes is saved separately, so one
    // step in level can save up to nine times.
    setAchievementUsers(static_cast<ACHIEVEMENT_ID>(id), value, entry->claimed);
  }
}

bool AchievementManager::init() {
  const rapidjson::Document doc = loadAchievementDataConfig();
  buildList(doc);
  // Only a profile without any progress text goes on to the line below. It has to come after
  // buildList, since advanceGroup does nothing for ids without an entry.
  if (!UserManager::getInstance()->getAchievement().empty()) return true;
  UserManager::getInstance()->reDriveAchievementGroups();
  return true;
}

rapidjson::Document AchievementManager::loadAchievementDataConfig() {
  const std::string path = writablePath();
  // The writable copy takes precedence over the bundled file. The first load creates it from the
  // bundled one, and from then on that copy is what is read and what downloads change.
  if (engine::FileUtils::getInstance()->isFileExist(path)) {
    return JsonManager::getInstance()->readJsonFromFile(path.c_str());
  }
  rapidjson::Document doc = JsonManager::getInstance()->readJsonFromFile(kDefinitionsFile);
  saveAchievementDataConfig(doc);
  return doc;
}

void AchievementManager::saveAchievementDataConfig(rapidjson::Document& doc) { writeDefinitions(doc); }

void AchievementManager::setAchievementsDataConfig(const std::string& json) {
  if (json.empty()) return;
  rapidjson::Document downloaded;
  // The checks run only on text that parsed.
  if (!readJson(json, downloaded) || !checkDownloadedDefinitions(downloaded)) {
    engine::log("AchievementManager: ignored downloaded definitions that did not pass the checks");
    return;
  }
  rapidjson::Document doc = loadAchievementDataConfig();
  rapidjson::Value* array = nullptr;
  if (doc.IsObject()) {
    const auto it = doc.FindMember("achievement");
    if (it != doc.MemberEnd() && it->value.IsArray()) array = &it->value;
  }
  if (array == nullptr) {
    // Nowhere to put them: the stored document is kept as it is.
    saveAchievementDataConfig(doc);
    return;
  }
  // Only this array is replaced; the other members of the stored document stay.
  array->Clear();
  for (rapidjson::Value& item : downloaded.GetArray()) {
    // Each item is copied with the allocator of `doc`, because the memory of `downloaded` is freed
    // when this method ends.
    array->PushBack(rapidjson::Value(item, doc.GetAllocator()), doc.GetAllocator());
  }
  // The announced version is adopted only with its definitions on disk, so a failed write or a failed
  // download is tried again at the next launch.
  if (!writeDefinitions(doc) || announcedVersion < 0) return;
  UserManager::getInstance()->setAchivementVersion(announcedVersion);
  // Cleared so that a later download without a new announcement does not store this version again.
  announcedVersion = -1;
}

void AchievementManager::downloadDefinitions() {
  auto request = std::make_shared<engine::HttpRequest>();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(engine::settings().functionsHost + "/getArchievementConfig");
  request->setHeaders({"Content-Type: application/json; charset=utf-8"});
  request->setResponseCallback([](engine::HttpRequest*, engine::HttpResponse* response) {
    const std::string body = response->getResponseDataString();
    if (response->getResponseCode() == 200 && !body.empty() && body != "[]") {
      // The body is captured by value, as the task may run after the response is gone. The profile
      // and the manager are then changed on the game thread.
      engine::postToGameThread(
          [body] { AchievementManager::getInstance()->setAchievementsDataConfig(body); });
    } else {
      engine::log("AchievementManager: definitions download gave status %ld", response->getResponseCode());
    }
    // Posted after the task that stores the definitions, so the list is built from the new file.
    // It is posted for a failed download too, since setachievementsFromUserData leaves init to
    // this callback.
    engine::postToGameThread([] { AchievementManager::getInstance()->init(); });
  });
  engine::HttpClient::getInstance()->send(request);
}

void AchievementManager::saveProgressText() {
  // Writes the whole map, including progress for ids that have no definition at present.
  UserManager::getInstance()->setAchievements(getachievementsFromUserData(),
                                              UserManager::SAVE_LOCAL_AND_SERVER);
}
