// JournalTest.cpp - the tree's files: every acknowledged write is in the journal, a journal cut
// anywhere in its last record loads to exactly the writes before it, and folding the journal
// into a new snapshot (even one cut short before the journal is emptied) loses nothing. A damaged
// snapshot is refused, a damaged or refused record keeps the whole journal aside.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "services/app/Json.h"
#include "tools/localserver/DatabaseTree.h"

using localserver::DatabaseTree;
using localserver::TreeLimits;
using localserver::WriteResult;
using services::Variant;

namespace {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Variant json(const char* text) {
  Variant value;
  EXPECT_TRUE(services::fromJson(text, value)) << text;
  return value;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    base_ = std::filesystem::temp_directory_path() /
            ("voq-journal-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_);
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  std::filesystem::path folder(const std::string& name) { return base_ / name; }

  // Writes a short history; returns the tree after each write (the first: before any).
  std::vector<Variant> history(DatabaseTree& tree) {
    std::vector<Variant> trees{tree.root()};
    std::string key;
    EXPECT_EQ(tree.put({"users", "u1"}, json(R"({"name":"Ann","money":5})")), WriteResult::kSaved);
    trees.push_back(tree.root());
    EXPECT_EQ(tree.push({"chatRoom1"}, json(R"({"name":"Ann","chat":"hi \n there"})"), key),
              WriteResult::kSaved);
    trees.push_back(tree.root());
    EXPECT_EQ(tree.remove({"users", "u1", "money"}), WriteResult::kSaved);
    trees.push_back(tree.root());
    EXPECT_EQ(tree.patch({"users"}, json(R"({"u1/money":7,"u2":{"name":"Bob"},"u1/name":null})").map()),
              WriteResult::kSaved);
    trees.push_back(tree.root());
    return trees;
  }

  std::filesystem::path base_;
};

}  // namespace

TEST_F(JournalTest, AJournalCutAnywhereInItsLastRecordLoadsTheWritesBeforeIt) {
  DatabaseTree writer(folder("live"), TreeLimits{});
  std::string error;
  ASSERT_TRUE(writer.open(error)) << error;
  const std::vector<Variant> trees = history(writer);
  // The files as a kill would leave them: the acknowledged writes are all on disk already.
  const std::string journal = fileText(writer.journalFile());
  ASSERT_FALSE(std::filesystem::exists(writer.snapshotFile()));
  const size_t lastStart = journal.rfind('\n', journal.size() - 2) + 1;
  ASSERT_LT(lastStart, journal.size());

  for (size_t cut = lastStart; cut <= journal.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(journal.size()));
    const std::filesystem::path dir = folder("cut" + std::to_string(cut));
    std::filesystem::create_directories(dir);
    writeFile(dir / "database.journal", journal.substr(0, cut));
    const bool whole = cut == journal.size();
    {
      DatabaseTree tree(dir, TreeLimits{});
      ASSERT_TRUE(tree.open(error)) << error;
      EXPECT_EQ(tree.root(), whole ? trees.back() : trees[trees.size() - 2]);
      // The damaged tail is gone, so the next record follows the good ones and is kept.
      EXPECT_EQ(fileText(dir / "database.journal"), journal.substr(0, whole ? cut : lastStart));
      EXPECT_EQ(tree.put({"after"}, Variant(1)), WriteResult::kSaved);
    }
    DatabaseTree again(dir, TreeLimits{});
    ASSERT_TRUE(again.open(error)) << error;
    EXPECT_EQ(again.get({"after"}), Variant(1));
    EXPECT_EQ(again.get({"users"}), (whole ? trees.back() : trees[trees.size() - 2]).map().at("users"));
    std::filesystem::remove_all(dir);
  }
}

// The files in `dir` whose names start with `prefix`.
std::vector<std::filesystem::path> filesStarting(const std::filesystem::path& dir,
                                                 const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// A journal line as the server writes it, for records it would now refuse.
std::string record(const std::string& body) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08lx ",
                ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return crc + body + "\n";
}

TEST_F(JournalTest, ADamagedRecordInTheMiddleLoadsThoseBeforeItAndKeepsTheWholeFileAside) {
  DatabaseTree writer(folder("live"), TreeLimits{});
  std::string error;
  ASSERT_TRUE(writer.open(error)) << error;
  const std::vector<Variant> trees = history(writer);
  std::string journal = fileText(writer.journalFile());
  const size_t second = journal.find('\n') + 1;
  journal[second + 20] ^= 0x01;  // one flipped bit in the second record
  const std::filesystem::path dir = folder("flipped");
  std::filesystem::create_directories(dir);
  writeFile(dir / "database.journal", journal);
  {
    DatabaseTree tree(dir, TreeLimits{});
    ASSERT_TRUE(tree.open(error)) << error;
    EXPECT_EQ(tree.root(), trees[1]);
  }
  // The records after the damaged one are not lost: the whole file is kept, once.
  const auto aside = filesStarting(dir, "database.journal.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fileText(aside[0]), journal);
  DatabaseTree again(dir, TreeLimits{});
  ASSERT_TRUE(again.open(error)) << error;
  EXPECT_EQ(again.root(), trees[1]);
  EXPECT_EQ(filesStarting(dir, "database.journal.damaged-").size(), 1u);
}

TEST_F(JournalTest, RecordsRefusedNowAreSkippedAndKeptAside) {
  const std::filesystem::path dir = folder("refused");
  std::filesystem::create_directories(dir);
  // As an older server wrote them: keys and texts that are not UTF-8 between good records (a lone
  // surrogate escape was saved as its three bytes).
  const std::string journal = record("P\tusers/u1\t{\"name\":\"Ann\"}") + record("P\tu/\xff\t1") +
                              record("P\tusers/u2\t{\"name\":\"\\udc00\"}") + record("P\tusers/u3/money\t7") +
                              record("P\tusers/u4\t{\"name\":\"\xed\xb0\x80\",\"money\":3}");
  writeFile(dir / "database.journal", journal);
  std::string error;
  {
    DatabaseTree tree(dir, TreeLimits{});
    ASSERT_TRUE(tree.open(error)) << error;
    EXPECT_EQ(tree.root(), json(R"({"users":{"u1":{"name":"Ann"},"u3":{"money":7},"u4":{"money":3}}})"));
  }
  const auto aside = filesStarting(dir, "database.journal.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fileText(aside[0]), journal);
  // What was loaded is saved as JSON that loads again, and the refused records are not met again.
  DatabaseTree again(dir, TreeLimits{});
  ASSERT_TRUE(again.open(error)) << error;
  EXPECT_EQ(again.root(), json(R"({"users":{"u1":{"name":"Ann"},"u3":{"money":7},"u4":{"money":3}}})"));
  EXPECT_EQ(filesStarting(dir, "database.journal.damaged-").size(), 1u);
}

TEST_F(JournalTest, ASnapshotSavedWithTextThatIsNotUtf8LoadsTheRestAndIsKeptAside) {
  const std::filesystem::path dir = folder("not-utf8");
  std::filesystem::create_directories(dir);
  const std::string saved = "{\"u\":{\"\xff\":1},\"x\":{\"n\":\"\xed\xb0\x80\",\"m\":2},\"ok\":1}";
  writeFile(dir / "database.json", saved);
  std::string error;
  {
    DatabaseTree tree(dir, TreeLimits{});
    ASSERT_TRUE(tree.open(error)) << error;
    EXPECT_EQ(tree.root(), json(R"({"x":{"m":2},"ok":1})"));
  }
  const auto aside = filesStarting(dir, "database.json.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fileText(aside[0]), saved);
  DatabaseTree again(dir, TreeLimits{});
  ASSERT_TRUE(again.open(error)) << error;
  EXPECT_EQ(again.root(), json(R"({"x":{"m":2},"ok":1})"));
}

TEST_F(JournalTest, EveryFlippedBitInTheSnapshotIsRefusedAndTheFileKept) {
  const std::filesystem::path dir = folder("snapshot");
  Variant saved;
  {
    DatabaseTree tree(dir, TreeLimits{});
    std::string error;
    ASSERT_TRUE(tree.open(error)) << error;
    history(tree);
    saved = tree.root();
  }
  const std::string snapshot = fileText(dir / "database.json");
  ASSERT_FALSE(snapshot.empty());
  int refused = 0;
  for (size_t at = 0; at < snapshot.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = snapshot;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      writeFile(dir / "database.json", flipped);
      DatabaseTree tree(dir, TreeLimits{});
      std::string error;
      if (tree.open(error)) {
        ADD_FAILURE() << "byte " << at << " bit " << bit << " loaded";
        continue;
      }
      ++refused;
      EXPECT_EQ(fileText(dir / "database.json"), flipped) << "a refused snapshot is left as it is";
    }
  }
  EXPECT_EQ(refused, static_cast<int>(snapshot.size() * 8));
  writeFile(dir / "database.json", snapshot);
  DatabaseTree tree(dir, TreeLimits{});
  std::string error;
  ASSERT_TRUE(tree.open(error)) << error;
  EXPECT_EQ(tree.root(), saved);
}

TEST_F(JournalTest, ASnapshotWithoutAChecksumStillLoadsAndIsSavedWithOne) {
  const std::filesystem::path dir = folder("bare");
  std::filesystem::create_directories(dir);
  writeFile(dir / "database.json", R"({"curLiveVer":"12|1","users":{"u1":{"money":5}}})");
  {
    DatabaseTree tree(dir, TreeLimits{});
    std::string error;
    ASSERT_TRUE(tree.open(error)) << error;
    EXPECT_EQ(tree.root(), json(R"({"curLiveVer":"12|1","users":{"u1":{"money":5}}})"));
    EXPECT_EQ(tree.put({"users", "u1", "money"}, Variant(6)), WriteResult::kSaved);
  }
  EXPECT_EQ(
      fileText(dir / "database.json"),
      R"({"snapshotFormat":1,"snapshotCrc32":"b16f09dc","snapshotTree":{"curLiveVer":"12|1","users":{"u1":{"money":6}}}})");
  DatabaseTree tree(dir, TreeLimits{});
  std::string error;
  ASSERT_TRUE(tree.open(error)) << error;
  EXPECT_EQ(tree.get({"users", "u1", "money"}), Variant(6));
}

TEST_F(JournalTest, FoldingIntoASnapshotKeepsTheTreeEvenWhenCutShort) {
  TreeLimits small;
  small.compactBytes = 256;
  const std::filesystem::path dir = folder("compact");
  Variant expected;
  std::string journalBeforeFold;
  {
    DatabaseTree tree(dir, small);
    std::string error;
    ASSERT_TRUE(tree.open(error)) << error;
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(tree.put({"scores", "p" + std::to_string(i % 7)}, Variant(i)), WriteResult::kSaved);
      if (std::filesystem::file_size(tree.journalFile()) > 0) {
        journalBeforeFold = fileText(tree.journalFile());
      }
    }
    EXPECT_TRUE(std::filesystem::exists(tree.snapshotFile()));
    EXPECT_LT(std::filesystem::file_size(tree.journalFile()), 400u) << "the journal was folded";
    expected = tree.root();
  }
  // Cleanly closed: everything is in the snapshot.
  EXPECT_EQ(std::filesystem::file_size(dir / "database.journal"), 0u);
  Variant snapshot;
  ASSERT_TRUE(services::fromJson(fileText(dir / "database.json"), snapshot));
  EXPECT_EQ(snapshot.map().at("snapshotTree"), expected) << "the snapshot is JSON any reader can take";

  // A kill after the new snapshot was renamed in but before the journal was emptied: the old
  // records are replayed over a snapshot that already holds them, and change nothing.
  writeFile(dir / "database.journal", journalBeforeFold);
  DatabaseTree again(dir, small);
  std::string error;
  ASSERT_TRUE(again.open(error)) << error;
  EXPECT_EQ(again.root(), expected);
}
