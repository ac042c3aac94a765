// ChatTest.cpp - the chat room: messages read from room children (avatar texts, bounds), the last 50
// kept and the room trimmed to them, sending and removing by plain keys only.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "StartupFixture.h"
#include "manager/ChatChildListener.h"
#include "manager/ChatManager.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"

using services::Variant;
using startup_test::leavesUnder;
using startup_test::putTree;
using startup_test::StartupTest;

namespace {

// Builds a snapshot by hand at chatRoom1/<key>, so readMessage() can be tried without a listener
// or a database; the last part of the path is what comes back as the message's key.
services::database::DataSnapshot roomChild(const std::string& key, Variant value) {
  return services::database::DataSnapshot({}, {"chatRoom1", key}, std::move(value));
}

Variant message(const std::string& name, const std::string& avatar, const std::string& chat) {
  return Variant(Variant::Map{{"name", Variant(name)}, {"avatar", Variant(avatar)}, {"chat", Variant(chat)}});
}

ChatManager* chat() { return ChatManager::getInstance(); }

}  // namespace

class ChatTest : public StartupTest {
 protected:
  // Must run before any pushChat(), since the sent name and avatar come from this profile. With
  // true a message goes out with the avatar text "1|777", the facebookID; with false the picture
  // number 4 counts instead.
  void loadProfile(bool socialPicture) {
    writeWritable("config/user.voq",
                  std::string(R"({"user": {"userID": "p1", "name": "Anna", "facebookID": "777",
      "avatar": {"isAvatarFbEnable": )") +
                      (socialPicture ? "true" : "false") + R"(, "id": 4}}})");
    UserManager::getInstance()->init();
  }
};

TEST_F(ChatTest, AMessageIsReadFromItsRoomChild) {
  struct Case {
    const char* avatar;
    Avatar expected;
    const char* socialId;
  };
  // The part before the bar says which kind of avatar it is. "0|7" gives picture 7, while
  // "1|123456" gives a social id and leaves the index at 1. A missing or unreadable number, as in
  // "0|x7", also falls back to index 1 instead of failing the message.
  const Case kCases[] = {
      {"0|7", {false, 7}, ""}, {"1|123456", {true, 1}, "123456"}, {"1", {true, 1}, ""},
      {"", {false, 1}, ""},    {"0|x7", {false, 1}, ""},          {"0", {false, 1}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.avatar);
    const ChatInfor info = ChatChildListener::readMessage(roomChild("k1", message("Ann", c.avatar, "hi")));
    EXPECT_EQ(info.key, "k1");
    EXPECT_EQ(info.name, "Ann");
    EXPECT_EQ(info.chat, "hi");
    EXPECT_EQ(info.avatar.useSocialPicture, c.expected.useSocialPicture);
    EXPECT_EQ(info.avatar.index, c.expected.index);
    EXPECT_EQ(info.socialId, c.socialId);
  }
}

TEST_F(ChatTest, MissingChildrenReadEmptyAndLongTextsAreCutBetweenCharacters) {
  // The name is present but a number, while chat and avatar are absent: a child of the wrong type
  // and a missing one both read as empty text, and the avatar takes its default index 1.
  const ChatInfor empty =
      ChatChildListener::readMessage(roomChild("k2", Variant(Variant::Map{{"name", Variant::FromInt64(5)}})));
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.chat, "");
  EXPECT_EQ(empty.avatar.index, 1);

  // The loop ends at exactly 200 bytes, 100 characters. The exact size check below holds only
  // while kMaxNameBytes is even and not above 200, because an odd limit would fall inside a
  // character and the cut would be a byte shorter.
  std::string longName;
  while (longName.size() < 200) longName += "Đ";  // two bytes each
  // The single leading byte shifts the four-byte characters off the multiples of four, so that a
  // cut at a round limit lands inside one of them.
  std::string longChat = "a";
  while (longChat.size() < 3000) longChat += "😀";  // four bytes each
  const ChatInfor cut = ChatChildListener::readMessage(roomChild("k3", message(longName, "0|2", longChat)));
  EXPECT_EQ(cut.name.size(), ChatChildListener::kMaxNameBytes);
  EXPECT_EQ(cut.name, longName.substr(0, ChatChildListener::kMaxNameBytes));
  EXPECT_LE(cut.chat.size(), ChatChildListener::kMaxChatBytes);
  // Whole characters end at 1 + 4n bytes: 249 of them give 997, and a 250th would end at 1001,
  // past the limit. The cut must step back to 997 and not leave part of a character behind.
  EXPECT_EQ(cut.chat.size(), 997u) << "a, then 249 whole faces";
}

TEST_F(ChatTest, TheRoomIsKeptAtItsLast50MessagesHereAndOnTheServer) {
  loadProfile(false);
  // Keys are padded to two digits so that their text order is also their number order; unpadded,
  // "m9" would sort after "m10" and other messages would count as the oldest. Only the last
  // sender, m59, has a social picture.
  for (int i = 0; i < 60; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "m%02d", i);
    putTree(std::string("chatRoom1/") + key,
            message("P" + std::to_string(i), i == 59 ? "1|555" : "0|2", "t"));
  }
  // init() empties the list, so it comes before the listener that fills it.
  chat()->init();
  UserManager::getInstance()->registerListenerChat();
  UserManager::getInstance()->registerListenerChat();  // a second call adds no second listener
  // The picture leaves the queue as soon as its download ends, so watch for it on every frame.
  bool pictureQueued = false;
  // The size alone would not do: the list already holds 50 entries after m49. Only the last key
  // shows that all 60 messages have come through.
  ASSERT_TRUE(runUntil([&pictureQueued] {
    pictureQueued = pictureQueued || GameManager::getInstance()->getFbIDsQueue() == std::vector<std::string>{"555"};
    return chat()->getChatMessages().size() == 50 && chat()->getChatMessages().back().key == "m59";
  }));
  // Runs some more frames after the condition is met, so that a message delivered twice or late
  // would still show in the checks below.
  step(0.2);
  const std::vector<ChatInfor> kept = chat()->getChatMessages();
  ASSERT_EQ(kept.size(), 50u);
  EXPECT_EQ(kept.front().key, "m10");
  EXPECT_EQ(kept.back().socialId, "555");
  EXPECT_TRUE(pictureQueued) << "the sender's picture is queued";

  // The trimming also removes messages from the room, and those writes have to be carried out
  // before the stored tree is read.
  startup_test::flushGameDatabase();
  std::set<std::string> roomKeys;
  // A leaf path looks like chatRoom1/m10/avatar. "chatRoom1/" takes 10 characters, so the next 3
  // are the key, and the set folds the three leaves of a message into one entry.
  for (const auto& [path, value] : leavesUnder("chatRoom1")) roomKeys.insert(path.substr(10, 3));
  EXPECT_EQ(roomKeys.size(), 50u);
  EXPECT_EQ(*roomKeys.begin(), "m10") << "the first ten were removed from the room";

  // The player's own message comes back like any other.
  UserManager::getInstance()->pushChat("m60", "hello");
  // pushChat() writes to the room and the listener brings the message back into the list. With the
  // list already at 50, m60 pushes out m10, which leaves m11 at the front.
  ASSERT_TRUE(runUntil([] { return chat()->getChatMessages().back().key == "m60"; }));
  EXPECT_EQ(chat()->getChatMessages().back().chat, "hello");
  EXPECT_EQ(chat()->getChatMessages().front().key, "m11");
}

TEST_F(ChatTest, SendingWritesTheMessageMapUnderAPlainKeyOnly) {
  loadProfile(true);
  UserManager* user = UserManager::getInstance();
  // None of these may become a path: a slash would reach into another child or, with "..", out of
  // the room. The comparison of the whole room below would show a write by any of them.
  for (const char* key : {"", "a/b", ".", "k$1", "../users"}) user->pushChat(key, "no");
  user->pushChat("k1", "xin chào");
  // The avatar text is made when a message is sent, so k1 keeps "1|777" and only k2 carries the
  // new "0|4".
  user->setAvatar(Avatar{false, 4}, UserManager::SAVE_LOCAL);
  user->pushChat("k2", "hi");
  startup_test::flushGameDatabase();
  EXPECT_EQ(leavesUnder("chatRoom1"), (std::map<std::string, Variant>{
                                          {"chatRoom1/k1/avatar", Variant("1|777")},
                                          {"chatRoom1/k1/chat", Variant("xin chào")},
                                          {"chatRoom1/k1/name", Variant("Anna")},
                                          {"chatRoom1/k2/avatar", Variant("0|4")},
                                          {"chatRoom1/k2/chat", Variant("hi")},
                                          {"chatRoom1/k2/name", Variant("Anna")},
                                      }));
  // An empty key or a lone slash would name the room itself, and a removal by it would take every
  // message along.
  for (const char* key : {"", "/", ".", "k$1"}) user->removeChat(key);
  user->removeChat("k1");
  startup_test::flushGameDatabase();
  // Two messages of three leaves each were stored; the three left are those of k2.
  EXPECT_EQ(leavesUnder("chatRoom1").size(), 3u) << "only k1 went; the room itself stays";
}

TEST_F(ChatTest, InitEmptiesTheListAndOpensThePanel) {
  // Puts a message in the list and hides the panel first, so that both effects of init() can be
  // seen.
  chat()->addNewMessage(ChatInfor{"a", {false, 1}, "x", "k", ""});
  chat()->setChatLayerVisible(false);
  EXPECT_TRUE(chat()->init());
  EXPECT_TRUE(chat()->getChatMessages().empty());
  EXPECT_TRUE(chat()->getChatLayerVisible());
}
