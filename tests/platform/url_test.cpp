/*
 * Checks which web addresses and folders may be handed to the desktop. Each table pairs an input
 * with the verdict of the checking function, and the opening functions are called only with input
 * that must be refused.
 */
#include "platform/url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace {

TEST(Url, OnlyHttpAndHttpsAddressesOpen) {
  // The scheme is matched without regard to case and a host is required; spaces, quotes and
  // control characters are refused.
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"http://127.0.0.1/page", true},
      {"HTTPS://example.invalid/a?b=c&d=e", true},
      {"https://host/路径", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"ftp://host/file", false},
      {"http://", false},
      {"http:///path", false},
      {"http://host/a b", false},
      {"http://host/\"; rm -rf /", false},
      {"http://host/\nsecond", false},
      {"-http://host", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::IsOpenableUrl(c.url), c.openable) << c.url;
  EXPECT_FALSE(plat::OpenUrl("file:///etc/passwd"));
}

// A folder inside a root opens; a way out of the roots by "..", by a symbolic link or to a
// file, or a folder that does not exist, is refused.
TEST(Url, FoldersOpenOnlyInsideTheirRoots) {
  qdzvtest::TempDir dir("qdzv-url");
  ASSERT_TRUE(dir.ok());
  dir.Put("root/Screenshot/a.jpg", "x");
  dir.Put("other/secret.txt", "x");
  // By its spelling root/out lies inside the root, so refusing it requires following the link to
  // other.
  std::filesystem::create_directory_symlink(dir.File("other"), dir.File("root/out"));
  const std::string root = dir.program() + "root\\";
  // other is a sibling of the root, so it exists but is not allowed.
  const std::vector<std::string> roots{root};
  struct Case {
    std::string folder;
    bool openable;
  };
  const Case cases[] = {
      {root + "Screenshot\\", true},
      {"C:" + root + "SCREENSHOT", true},  // a drive and another letter case
      {root, true},
      {root + "Screenshot\\..\\..\\other\\", false},
      {root + "out\\", false},
      {root + "Screenshot\\a.jpg", false},
      {root + "Missing\\", false},
      {dir.program() + "other\\", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::IsOpenableFolder(c.folder, roots), c.openable) << c.folder;
  // With no roots, even an existing folder is refused.
  EXPECT_FALSE(plat::IsOpenableFolder(root, {}));
  EXPECT_FALSE(plat::OpenFolder(root + "Missing\\"));
}

}  // namespace
