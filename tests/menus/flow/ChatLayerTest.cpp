// ChatLayerTest.cpp - the chat panel against the local server: a message sent through the panel reaches
// the room and comes back as a row, the 5 s rule on the steady clock, the input view, and the slides.
#include <string>

#include "FlowFixture.h"
#include "engine/platform/Clock.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "manager/UserManager.h"
#include "menus/ChatLayer.h"

namespace {

using flowtest::leavesUnder;

// Stands in for the menu around one ChatLayer: it owns the chat button the panel hides and gives
// back, and hands the room's messages to the panel's list. The tests type and tap through the real
// widgets, then read the result either from the rows or, after a flush, from the server's tree.
class ChatLayerTest : public flowtest::FlowTest {
 protected:
  // Steady time of every test's start. The tests set later times as this value plus an offset.
  static constexpr double kStartSteady = 1000.0;

  void SetUp() override {
    FlowTest::SetUp();
    // The clock is fixed before the panel exists, so nothing in it starts from real time. Wall and
    // steady time are separate arguments, which lets a test move one and leave the other.
    engine::Clock::setManual(1'800'000'000.0, kStartSteady);
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);
    scene = runPlainScene();
    // What the menu gives the panel: its chat button, hidden while the panel is open.
    chatButton = engine::ui::Button::create("send_button.png", "", "", engine::ui::TextureResType::PLIST);
    // The panel gets no pointer to this button. The name and the shared parent scene are what tie
    // the two together.
    chatButton->setName(ChatLayer::kMenuChatButton);
    chatButton->setVisible(false);
    scene->addChild(chatButton, 9);
    layer = ChatLayer::createLayer();
    ASSERT_NE(layer, nullptr);
    layer->setName("chatLayer");
    scene->addChild(layer, 9);
    step(0.1);
  }
  // The base goes first because it still flushes the database and drops the scene with the panel
  // in it. The system clock returns only after that.
  void TearDown() override {
    FlowTest::TearDown();
    engine::Clock::useSystem();
  }

  // Goes through a real tap so that focus is tested too; closing the keyboard ends the editing,
  // which is when the input view is drawn. A failed ASSERT leaves only this helper, so the calling
  // test records the failure and goes on.
  void type(const std::string& text) {
    engine::ui::EditBox* box = layer->getEditBox();
    ASSERT_TRUE(tap(ChatLayer::kEditBox));
    ASSERT_EQ(engine::ui::EditBox::getEditingBox(), box);
    box->insertText(text);
    box->closeKeyboard();
  }
  // The room's messages that carry this text.
  static int roomMessagesWith(const std::string& chat) {
    int found = 0;
    // A path looks like chatRoom1/-Aold/chat: 20 characters, the last five from index 15 being
    // "/chat". The size check comes first because substr with a start wrapped below zero would
    // throw.
    for (const auto& [path, value] : leavesUnder("chatRoom1"))
      if (path.size() > 5 && path.substr(path.size() - 5) == "/chat" && value.is_string() &&
          value.string_value() == chat)
        ++found;
    return found;
  }
  static engine::ui::ListView* messageList() { return find<engine::ui::ListView>(ChatLayer::kMsgListView); }
  // A missing list counts as zero rows, so a wait for rows runs out of time instead of reading
  // through null.
  static size_t rows() { return messageList() == nullptr ? 0 : messageList()->getItems().size(); }
  // What the menu does with each message the room delivers (its addNewChat).
  void forwardNewMessages() {
    // Works on a copy and remembers how many messages were handed over, so each becomes one row
    // however often this runs. That holds only while the manager adds new messages at the end.
    const std::vector<ChatInfor> kept = ChatManager::getInstance()->getChatMessages();
    for (size_t i = forwarded; i < kept.size(); ++i) layer->addChatLine(kept[i]);
    forwarded = kept.size();
  }
  // The condition also does the forwarding, so rows appear only while a test waits here. It is met
  // by n rows or more; a test that needs an exact count checks rows() itself.
  bool waitForRows(size_t n) {
    return runUntil(
        [&] {
          forwardNewMessages();
          return rows() >= n;
        },
        10.0);
  }
  // firstLabel accepts null, so a toast that was never made reads as "(none)".
  std::string toastText() {
    engine::Label* label = firstLabel(layer->getChildByName(ChatLayer::kToast));
    return label == nullptr ? "(none)" : label->getString();
  }
  // The menu's steps for opening, in one place. The final step runs a tenth of a second past the
  // slide, so callers find the panel at rest.
  void openPanel() {
    ChatManager::getInstance()->setChatLayerVisible(true);
    chatButton->setEnabled(false);
    chatButton->setVisible(false);
    layer->setEnableLockTouch(true);
    layer->setBackgroundVisible(true);
    step(ChatLayer::kSlideSeconds + 0.1);
  }

  engine::Scene* scene = nullptr;
  engine::ui::Button* chatButton = nullptr;
  ChatLayer* layer = nullptr;
  size_t forwarded = 0;
};

}  // namespace

TEST_F(ChatLayerTest, ASentMessageReachesTheRoomAndComesBackAsARowWithTheSendersName) {
  UserManager::getInstance()->registerListenerChat();
  // Written straight into the server's tree, past the panel, as another player's message would be.
  // It takes row 0, so the message sent below is row 1.
  flowtest::putTree("chatRoom1/-Aold",
                    services::Variant(services::Variant::Map{{"name", services::Variant("Binh")},
                                                             {"avatar", services::Variant("0|3")},
                                                             {"chat", services::Variant("chào >:O")}}));
  ASSERT_TRUE(waitForRows(1)) << "the room's stored message arrives first";

  // Mixes markup, an entity, letters of several bytes and an emoticon code: only the code may
  // change on its way through the room and back.
  type("xin chào <b>&amp; :D");
  ASSERT_TRUE(tap(ChatLayer::kSendButton));
  EXPECT_EQ(layer->getEditBox()->getText(), "");
  EXPECT_EQ(find(ChatLayer::kRichTextInput), nullptr) << "the input view goes with the sent text";
  EXPECT_EQ(layer->getLastRenderedChatInput(), "");
  // No forwarding has run since the tap, so a second row at this point could only come from the
  // panel.
  EXPECT_EQ(rows(), 1u) << "the panel adds nothing itself";
  ASSERT_TRUE(waitForRows(2));

  flowtest::flushGameDatabase();
  EXPECT_EQ(roomMessagesWith("xin chào <b>&amp; :D"), 1);
  std::string key;
  // "chatRoom1/" is 10 characters long, so the 20 characters from index 10 are the message's own
  // key. The sender's other values are then read under it.
  for (const auto& [path, value] : leavesUnder("chatRoom1"))
    if (value.is_string() && std::string(value.string_value()) == "xin chào <b>&amp; :D")
      key = path.substr(10, 20);
  EXPECT_EQ(key.size(), 20u) << "a push key: " << key;
  // operator[] gives an empty Variant for a missing leaf, so a lost name fails the comparison
  // rather than throwing.
  EXPECT_EQ(leavesUnder("chatRoom1")["chatRoom1/" + key + "/name"], services::Variant("Anna"));
  EXPECT_EQ(leavesUnder("chatRoom1")["chatRoom1/" + key + "/avatar"], services::Variant("0|1"));

  engine::ui::Widget* row = messageList()->getItem(1);
  auto* name = row->getDescendantByName<engine::Label>(ChatLayer::kNameLabel);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), "Anna");
  auto* text = row->getDescendantByName<engine::ui::RichText>(ChatLayer::kBubbleText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getPlainText(), "xin chào <b>&amp; ") << "typed text as typed, the code a picture";
  ASSERT_NE(row->getDescendantByName(ChatLayer::kAvatarBg), nullptr);
  EXPECT_NE(row->getDescendantByName(ChatLayer::kAvatarBorder), nullptr);
  EXPECT_NE(row->getDescendantByName("avatar"), nullptr) << "built-in avatar 1";
  // Compares the whole list, so a second or unrelated event fails as well.
  EXPECT_EQ(eventsLogged(), std::vector<std::string>{"mm_send_chat_clicked_num"});
}

TEST_F(ChatLayerTest, OneMessageEveryFiveSecondsOnTheSteadyClock) {
  type("one");
  ASSERT_TRUE(tap(ChatLayer::kSendButton));
  struct Case {
    const char* name;
    double steadyAfterFirst;
    bool passes;
  };
  // The order matters: a refused message must not restart the wait. With the first sent at 1000.0,
  // the tries at 1004.9 and 1005.0 are refused and 1005.02 passes; counted from the refusal at
  // 1005.0, it would be only 0.02 s late and refused too.
  const Case kCases[] = {
      {"inside 5 s", 4.9, false},
      {"exactly 5.0 s", 5.0, false},
      {"a little more", 5.02, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Set as an absolute time, so the four seconds stepped for the toast do not add to the wait.
    // The text differs per case, so each count belongs to one try.
    engine::Clock::setManual(1'800'000'000.0, kStartSteady + c.steadyAfterFirst);
    const std::string text = std::string("msg ") + c.name;
    type(text);
    ASSERT_TRUE(tap(ChatLayer::kSendButton));
    flowtest::flushGameDatabase();
    EXPECT_EQ(roomMessagesWith(text), c.passes ? 1 : 0);
    EXPECT_EQ(layer->getEditBox()->getText(), "") << "refused or sent, the input is emptied";
    if (!c.passes) {
      EXPECT_EQ(toastText(), en("STR_CANNOT_SEND_MESSAGE"));
      EXPECT_NE(find(ChatLayer::kRichTextInput), nullptr) << "the view keeps the text until the next edit";
      step(4);  // the toast goes
    }
  }
  EXPECT_EQ(roomMessagesWith("one"), 1);
}

TEST_F(ChatLayerTest, AWallClockSetBackDoesNotBlockSending) {
  type("first");
  ASSERT_TRUE(tap(ChatLayer::kSendButton));
  // The wall clock falls by 100,000,000 s while steady time gains 6 s. A rule on wall time would
  // see a negative wait and refuse.
  engine::Clock::setManual(1'700'000'000.0, kStartSteady + 6);  // the device clock went back a lot
  type("second");
  ASSERT_TRUE(tap(ChatLayer::kSendButton));
  flowtest::flushGameDatabase();
  EXPECT_EQ(roomMessagesWith("second"), 1);
}

TEST_F(ChatLayerTest, EmptyInputSendsNothingAndTheInputTakes200Letters) {
  ASSERT_TRUE(tap(ChatLayer::kSendButton));
  flowtest::flushGameDatabase();
  // SetUp cleared the room, so an empty tree means nothing was written. The missing toast shows
  // that empty input is ignored, not refused like an early message.
  EXPECT_TRUE(leavesUnder("chatRoom1").empty());
  EXPECT_EQ(toastText(), "(none)");

  std::string longText;
  // 250 letters are 500 bytes. The 400 bytes kept show that the limit counts letters; a limit of
  // 200 bytes would keep only 100 of them.
  for (int i = 0; i < 250; ++i) longText += "ă";
  type(longText);
  EXPECT_EQ(layer->getEditBox()->getText().size(), 400u) << "200 letters of two bytes";
  // A code that would not fit whole is not picked.
  ASSERT_TRUE(tap(ChatLayer::kIconButton));
  // This picture stands for ">:O", three letters, and the box is already full.
  ASSERT_TRUE(tap("emo/ic_01.png"));
  EXPECT_EQ(layer->getEditBox()->getText().size(), 400u);
}

TEST_F(ChatLayerTest, TheInputViewShowsCodesAsPicturesOnceEditingEnds) {
  EXPECT_EQ(layer->getLastRenderedChatInput(), "") << "a new panel starts empty";
  // The pictures end at 27, so "(ic_28)" is no code and stays text, while ">:O" leaves the plain
  // text and remains in the remembered input.
  type(">:O hi (ic_28)");
  auto* view = find<engine::ui::RichText>(ChatLayer::kRichTextInput);
  ASSERT_NE(view, nullptr);
  view->formatText();
  EXPECT_EQ(view->getPlainText(), " hi (ic_28)");
  EXPECT_EQ(layer->getLastRenderedChatInput(), ">:O hi (ic_28)");

  // Editing again hides the view; ending with the same text shows the same view again.
  ASSERT_TRUE(tap(ChatLayer::kEditBox));
  EXPECT_FALSE(view->isVisible());
  layer->getEditBox()->closeKeyboard();
  // The same pointer means the view was kept and shown again, not built a second time.
  EXPECT_EQ(find<engine::ui::RichText>(ChatLayer::kRichTextInput), view);
  EXPECT_TRUE(view->isVisible());

  // A long text shows its start, cut outside codes and between letters, then the dots.
  EXPECT_EQ(ChatLayer::shortenedInputText("short"), "short");
  EXPECT_EQ(ChatLayer::shortenedInputText(std::string(29, 'a')), std::string(29, 'a'));
  // The code fills bytes 21 to 23, so the text is cut before it and keeps 21 letters. In the next
  // case the two-byte letter starts at byte 22, and the cut falls before it, not through it.
  EXPECT_EQ(ChatLayer::shortenedInputText(std::string(21, 'a') + ">:O" + std::string(10, 'b')),
            std::string(21, 'a') + "......");
  EXPECT_EQ(ChatLayer::shortenedInputText(std::string(22, 'a') + "ă" + std::string(10, 'b')),
            std::string(22, 'a') + "......");
}

TEST_F(ChatLayerTest, APickedEmoticonIsAppendedAndThePickerStaysOpen) {
  EXPECT_FALSE(shown(ChatLayer::kIconPanel));
  ASSERT_TRUE(tap(ChatLayer::kIconButton));
  ASSERT_TRUE(shown(ChatLayer::kIconPanel));
  for (int n = 1; n <= 27; ++n) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "emo/ic_%02d.png", n);
    EXPECT_NE(find(frame), nullptr) << frame;
  }
  ASSERT_TRUE(tap("emo/ic_02.png"));
  EXPECT_EQ(layer->getEditBox()->getText(), ":D") << "a pick before any typing";
  // A pick draws the view at once; there is no keyboard to close first.
  EXPECT_EQ(layer->getLastRenderedChatInput(), ":D");
  ASSERT_TRUE(tap("emo/ic_01.png"));
  EXPECT_EQ(layer->getEditBox()->getText(), ":D>:O");
  EXPECT_TRUE(shown(ChatLayer::kIconPanel));
  ASSERT_TRUE(tap(ChatLayer::kIconButton));
  EXPECT_FALSE(shown(ChatLayer::kIconPanel));
}

TEST_F(ChatLayerTest, ClosingSlidesOutAndGivesTheChatButtonBackOnlyAfterTheSlide) {
  ChatManager::getInstance()->setChatLayerVisible(false);
  layer->setBackgroundVisible(false);  // as the menu starts it
  EXPECT_FALSE(layer->isVisible());
  step(ChatLayer::kSlideSeconds + 0.1);
  EXPECT_TRUE(chatButton->isVisible());

  openPanel();
  engine::Node* panel = find(ChatLayer::kBackground);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  EXPECT_TRUE(shown(ChatLayer::kBackground));
  // The position is the panel's centre, so half the width is added for its right edge and, further
  // down, taken away for its left edge.
  EXPECT_FLOAT_EQ(panel->getPositionX() + panel->getContentSize().width / 2, origin.x + visible.width)
      << "the right edge touches the screen's";
  auto* arrow = find<engine::ui::Button>(ChatLayer::kArrowButton);
  ASSERT_TRUE(arrow->isEnabled());
  EXPECT_FALSE(chatButton->isVisible());

  // Counted before the tap, since earlier steps may have played sounds of their own.
  const size_t sounds = effectsPlayed().size();
  ASSERT_TRUE(tap(ChatLayer::kArrowButton));
  EXPECT_EQ(effectsPlayed().size(), sounds + 1) << "the arrow clicks";
  EXPECT_FALSE(ChatManager::getInstance()->getChatLayerVisible());
  EXPECT_FALSE(arrow->isEnabled());
  // Checks just before the slide's end and then just after it: the two steps together last 0.1 s
  // longer than the slide.
  step(ChatLayer::kSlideSeconds - 0.1);
  EXPECT_FALSE(chatButton->isVisible()) << "not during the slide";
  step(0.2);
  EXPECT_TRUE(chatButton->isVisible());
  EXPECT_TRUE(chatButton->isEnabled());
  EXPECT_FALSE(shown(ChatLayer::kBackground));
  EXPECT_GT(panel->getPositionX() - panel->getContentSize().width / 2, origin.x + visible.width)
      << "off the screen";
  // Touches outside the panel reach the menu, and a closed panel takes none.
  EXPECT_FALSE(tapAt(origin + engine::Vec2(visible.width - 100, visible.height / 2)));

  openPanel();
  EXPECT_TRUE(arrow->isEnabled());
  EXPECT_TRUE(shown(ChatLayer::kBackground));
}

TEST_F(ChatLayerTest, TwoPlayersSendingInOneSecondKeepBothMessages) {
  type("first player");
  ASSERT_TRUE(tap(ChatLayer::kSendButton));
  // The clock stands still, so this second send passes only because the wait belongs to a panel
  // and not to all of them.
  ChatLayer* other = ChatLayer::createLayer();  // another player's panel, over this one
  ASSERT_NE(other, nullptr);
  scene->addChild(other, 10);
  step(0.1);
  // Opened directly, because type() works on the fixture's own panel. The send button below is
  // likewise reached through this panel, as both use the same child names.
  other->getEditBox()->openKeyboard();
  other->getEditBox()->insertText("second player");
  other->getEditBox()->closeKeyboard();
  ASSERT_TRUE(tap(other->getChildByName(ChatLayer::kBackground)->getChildByName(ChatLayer::kSendButton)));
  flowtest::flushGameDatabase();
  EXPECT_EQ(roomMessagesWith("first player"), 1);
  EXPECT_EQ(roomMessagesWith("second player"), 1) << "the clock did not move, yet neither replaced the other";
}

TEST_F(ChatLayerTest, ANewPanelStartsWithAnEmptyInputView) {
  type("hi");
  ASSERT_EQ(layer->getLastRenderedChatInput(), "hi");
  layer->removeFromParentAndCleanup(true);
  layer = ChatLayer::createLayer();  // the next visit's panel
  ASSERT_NE(layer, nullptr);
  scene->addChild(layer, 9);
  step(0.1);
  EXPECT_EQ(layer->getLastRenderedChatInput(), "");
  // The same text on purpose: unchanged text is not drawn again, so if the remembered input
  // outlived its panel, this view would be missing.
  type("hi");
  auto* view = find<engine::ui::RichText>(ChatLayer::kRichTextInput);
  ASSERT_NE(view, nullptr);
  view->formatText();
  EXPECT_EQ(view->getPlainText(), "hi") << "the same text as on the earlier visit is shown";
}
