// FileUtilsTest.cpp - search-path resolution, whole-file reads and atomic writes, the delegate, UserDefault.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

using engine::FileUtils;

TEST(FileUtils, ResolvesThroughSearchPathsInOrder) {
  FreshFiles env;
  FileUtils* files = FileUtils::getInstance();
  writeRawFile(env.packaged.sub("config/a.txt"), "packaged");
  writeRawFile(env.packaged.sub("only-packaged.txt"), "p");

  // Only the packaged directory holds the name so far. A name found nowhere gives an empty path,
  // and an absolute path comes back unchanged.
  EXPECT_EQ(files->fullPathForFilename("config/a.txt"), env.packaged.sub("config/a.txt"));
  EXPECT_EQ(files->fullPathForFilename("config/missing.txt"), "");
  EXPECT_EQ(files->fullPathForFilename(env.packaged.sub("only-packaged.txt")),
            env.packaged.sub("only-packaged.txt"));

  // The writable directory put at the front wins over the packaged copy of the same name.
  writeRawFile(env.writable.sub("config/a.txt"), "written");
  // true puts the path at the front, where it is tried first. The stored form gains a trailing
  // slash, so compare with that.
  files->addSearchPath(env.writable.str(), true);
  EXPECT_EQ(files->getSearchPaths().front(), env.writable.str() + "/");
  EXPECT_EQ(files->getStringFromFile("config/a.txt"), "written");
  // The writable directory has no such file, so the search goes on to the packaged one.
  EXPECT_EQ(files->getStringFromFile("only-packaged.txt"), "p");

  EXPECT_TRUE(files->isFileExist("config/a.txt"));
  // The name does resolve, but to a folder; the file and directory checks each answer only for
  // their own kind.
  EXPECT_FALSE(files->isFileExist("config"));
  EXPECT_TRUE(files->isDirectoryExist("config"));
  EXPECT_FALSE(files->isDirectoryExist("config/a.txt"));
}

TEST(FileUtils, ReadsAndWritesBytesWithNulsWhole) {
  FreshFiles env;
  FileUtils* files = FileUtils::getInstance();
  // The length 5 is needed: built from the pointer alone, the string would end at the zero byte
  // after 'a'.
  const std::string bytes("a\0b\xff\0", 5);
  const std::string path = env.writable.sub("blob.bin");
  ASSERT_TRUE(files->writeStringToFile(bytes, path));
  EXPECT_EQ(readRawFile(path), bytes);

  EXPECT_EQ(files->getStringFromFile(path), bytes);
  const engine::Data data = files->getDataFromFile(path);
  EXPECT_EQ(data.toString(), bytes);
  // A value that cannot be right, so the comparison below proves that getFileData set the size.
  std::size_t size = 99;
  const auto buffer = files->getFileData(path, &size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), size), bytes);

  // A rewrite replaces the content whole, also when it is shorter, and leaves no temporary file.
  ASSERT_TRUE(files->writeDataToFile(engine::Data({'x'}), path));
  EXPECT_EQ(readRawFile(path), "x");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FileUtils, MissingFileGivesEmptyResults) {
  FreshFiles env;
  FileUtils* files = FileUtils::getInstance();
  EXPECT_EQ(files->getStringFromFile("nothing.txt"), "");
  EXPECT_TRUE(files->getDataFromFile("nothing.txt").isNull());
  // Starts at 7 to show that a failed read sets the size to zero and does not leave it alone.
  std::size_t size = 7;
  EXPECT_EQ(files->getFileData("nothing.txt", &size), nullptr);
  EXPECT_EQ(size, 0u);
  // A write into a folder that does not exist fails and says so.
  EXPECT_FALSE(files->writeStringToFile("x", env.writable.sub("no/such/dir/f.txt")));
}

TEST(FileUtils, CreatesNestedDirectories) {
  FreshFiles env;
  FileUtils* files = FileUtils::getInstance();
  // None of the three levels exists yet; one call has to make them all.
  const std::string dir = env.writable.sub("a/b/c");
  EXPECT_TRUE(files->createDirectory(dir));
  EXPECT_TRUE(files->isDirectoryExist(dir));
  EXPECT_TRUE(files->createDirectory(dir));  // already there
  writeRawFile(env.writable.sub("plain"), "f");
  // "plain" is a file, so no folder can be made below it, and the call must report that.
  EXPECT_FALSE(files->createDirectory(env.writable.sub("plain/sub")));
}

namespace {
// The "!" shows which reads pass through the override.
class ShoutingFiles : public FileUtils {
 public:
  std::string getStringFromFile(const std::string& name) override {
    return "!" + FileUtils::getStringFromFile(name);
  }
};

// Stands for a crash or a full disk between writing the new content and putting it in place.
class FailingRename : public FileUtils {
 protected:
  // A write first puts the new content in a temporary file and then calls this to move it over the
  // old one; false reports that the move failed.
  bool replaceFile(const std::string&, const std::string&) override { return false; }
};
}  // namespace

TEST(FileUtils, NewDelegateTakesOverPathsAndOverridesReads) {
  FreshFiles env;
  writeRawFile(env.packaged.sub("t.txt"), "hi");
  // A path beyond the usual ones, so that equal lists later show a real takeover and not two
  // default lists. The folder need not exist.
  FileUtils::getInstance()->addSearchPath("/nowhere", false);
  const std::vector<std::string> before = FileUtils::getInstance()->getSearchPaths();

  FileUtils::setDelegate(std::make_unique<ShoutingFiles>());
  // setDelegate replaces the object, so a pointer fetched before it must not be used from here on.
  FileUtils* files = FileUtils::getInstance();
  EXPECT_NE(dynamic_cast<ShoutingFiles*>(files), nullptr);
  EXPECT_EQ(files->getSearchPaths(), before);
  EXPECT_EQ(files->getWritablePath(), env.writable.str());
  EXPECT_EQ(files->getStringFromFile("t.txt"), "!hi");
  // getDataFromFile does not go through getStringFromFile, so a layer has to override each reader
  // whose result it wants to change.
  EXPECT_EQ(files->getDataFromFile("t.txt").toString(), "hi");  // not overridden
}

TEST(FileUtils, FailedWriteLeavesOldFileWhole) {
  FreshFiles env;
  const std::string path = env.writable.sub("keep.txt");
  writeRawFile(path, "old content");
  FileUtils::setDelegate(std::make_unique<FailingRename>());
  // Only the last step touches the real path, so its failure must make the write return false,
  // keep the old content and remove the temporary file.
  EXPECT_FALSE(FileUtils::getInstance()->writeStringToFile("new", path));
  EXPECT_EQ(readRawFile(path), "old content");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(UserDefault, KeepsTypedValuesInTheWritableDirectory) {
  FreshFiles env;
  engine::UserDefault* ud = engine::UserDefault::getInstance();
  // Nothing is stored yet, so each getter returns the default it is given.
  EXPECT_TRUE(ud->getBoolForKey("IS_LIGHT_OFF_TUTORIAL_ACTIVE", true));
  EXPECT_EQ(ud->getIntegerForKey("n", 5), 5);
  EXPECT_EQ(ud->getStringForKey("s", "d"), "d");

  ud->setBoolForKey("IS_LIGHT_OFF_TUTORIAL_ACTIVE", false);
  ud->setIntegerForKey("n", -42);
  // These characters have a meaning in XML, so the value survives the file only if it is escaped
  // on writing and restored on reading.
  ud->setStringForKey("s", "a <b> & \"c\"");
  // The setters alone have written the file; no separate flush is called.
  EXPECT_TRUE(std::filesystem::exists(env.writable.sub("UserDefault.xml")));

  // Another writable directory starts empty; going back reads the file again.
  {
    TempDir other;
    FileUtils::getInstance()->setWritablePath(other.str());
    // The same UserDefault object must notice the change of directory: the answer is the default
    // 1, not the -42 set before.
    EXPECT_EQ(ud->getIntegerForKey("n", 1), 1);
  }
  FileUtils::getInstance()->setWritablePath(env.writable.str());
  EXPECT_FALSE(ud->getBoolForKey("IS_LIGHT_OFF_TUTORIAL_ACTIVE", true));
  EXPECT_EQ(ud->getIntegerForKey("n", 1), -42);
  EXPECT_EQ(ud->getStringForKey("s"), "a <b> & \"c\"");
  // A value of another type reads as the default.
  EXPECT_EQ(ud->getIntegerForKey("s", 3), 3);
}
