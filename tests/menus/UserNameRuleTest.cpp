// UserNameRuleTest.cpp - the one name rule, for typed names and for names the profile store is handed.
#include <gtest/gtest.h>

#include <string>

#include "manager/UserManager.h"
#include "manager/UserNameRule.h"
#include "support/ScreenTest.h"

namespace {

// Runs one table of names down two paths: checkUserName, which must give the expected verdict, and
// the profile store's setUserName, which must keep or refuse the name to match. Sharing the table
// keeps the two from drifting apart, so a new row has to be right for both.
struct NameCase {
  const char* name;
  std::string typed;
  UserNameCheck check;
  const char* saved;  // the name kept after setUserName ("Anna" when refused)
};

// Length is counted in characters, not bytes: twenty "Đ" take 40 bytes and pass, while 21 "x" are
// refused. The control character row splits its literal because "b" is a hex digit and would
// otherwise join the \x01 escape.
const NameCase kNames[] = {
    {"empty", "", UserNameCheck::Empty, "Anna"},
    {"blanks", "   ", UserNameCheck::Empty, "Anna"},
    {"trimmed", "  Bob  ", UserNameCheck::Accepted, "Bob"},
    {"NONAME", "NONAME", UserNameCheck::Refused, "Anna"},
    {"noname", "noname", UserNameCheck::Accepted, "noname"},
    {"aDmIn", "aDmIn", UserNameCheck::Refused, "Anna"},
    {"blank ADMIN", " ADMIN", UserNameCheck::Refused, "Anna"},
    {"ADMINS", "ADMINS", UserNameCheck::Accepted, "ADMINS"},
    {"20 characters", std::string(20, 'x'), UserNameCheck::Accepted, "xxxxxxxxxxxxxxxxxxxx"},
    {"21 characters", std::string(21, 'x'), UserNameCheck::Refused, "Anna"},
    {"Vietnamese", "Nguyễn Văn Đức", UserNameCheck::Accepted, "Nguyễn Văn Đức"},
    {"20 Vietnamese letters", "ĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐ", UserNameCheck::Accepted, "ĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐ"},
    {"control character",
     "Bo\x01"
     "b",
     UserNameCheck::Refused, "Anna"},
    {"inner tab", "Bo\tb", UserNameCheck::Refused, "Anna"},
    {"right-to-left override", "Bob\u202Egnp", UserNameCheck::Refused, "Anna"},
    {"isolate", "\u2067Bob", UserNameCheck::Refused, "Anna"},
    {"invalid UTF-8", "Bo\xC3", UserNameCheck::Refused, "Anna"},
    {"overlong UTF-8", "\xC0\xAF", UserNameCheck::Refused, "Anna"},
    {"surrogate", "\xED\xA0\x80", UserNameCheck::Refused, "Anna"},
};

TEST(UserNameRuleTest, OneTableOfNames) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    std::string trimmed;
    EXPECT_EQ(checkUserName(c.typed, &trimmed), c.check);
  }
}

class UserNameStoreTest : public testsupport::ScreenTest {};

// Names handed to the store (a server record's among them) pass the same rule.
TEST_F(UserNameStoreTest, TheProfileStoreKeepsOnlyAcceptedNames) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    // Put back for every row, since an accepted name from the row before would hide a refusal.
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);
    UserManager::getInstance()->setUserName(c.typed, UserManager::SAVE_LOCAL);
    EXPECT_EQ(UserManager::getInstance()->getUserName(), c.saved);
  }
}

}  // namespace
