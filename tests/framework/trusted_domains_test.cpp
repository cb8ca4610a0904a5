// The trusted-domain check against a generated list file: the label rules, the schemes, the
// ways an address could smuggle an untrusted host past a naive check, and the list file itself
// (missing, empty, replaced between checks, short or full records, a wrong key).
#include "framework/trusted_domains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "tests/temp_dir.h"
#include "qdzv_test_paths.h"

namespace {

DomainListKey TestKey() {
  DomainListKey key{};
  EXPECT_TRUE(ParseDomainListKey("00112233445566778899AABBCCDDEEFF", key));
  return key;
}

struct ListFixture {
  ListFixture() : path(dir.program() + "domain.dat") {
    view.SetDomainCheck(1);
    view.SetDomainListPath(path);
    view.SetDomainListKey(TestKey());
  }
  void Write(const std::vector<std::string>& domains) {
    ASSERT_TRUE(WriteTrustedDomainFile(path, TestKey(), domains));
  }
  qdzvtest::TempDir dir{"domains"};
  std::string path;
  CFixHtmlView view;
};

TEST(TrustedDomains, AddressesAgainstAOneDomainList) {
  ListFixture f;
  f.Write({"Trusted.Test"});
  struct Case {
    const char* url;
    int allowed;
  };
  const Case cases[] = {
      {"http://trusted.test/", 1},
      {"http://trusted.test", 1},
      {"http://www.trusted.test/page.htm", 1},       // the host after its first label
      {"http://a.b.trusted.test/", 1},                // the last two labels
      {"http://x.y.z.trusted.test/?q=1", 1},
      {"HTTP://WWW.TRUSTED.TEST/A", 1},
      {"http://www.trusted.test:8080/x", 1},          // the port is dropped
      {"http://www.trusted.test:/x", 1},
      {"http://www.trusted.test?x=1", 1},
      {"http://www.trusted.test#top", 1},
      {"javascript:void(0)", 1},
      {"JavaScript:alert('/')", 1},
      {"http://other.test/", 0},
      {"http://nottrusted.test/", 0},
      {"http://trusted.test.evil.test/", 0},
      {"https://trusted.test/", 0},                   // only http is checked; https stays out
      {"https://www.trusted.test/", 0},
      {"ftp://trusted.test/", 0},
      {"about:blank", 0},
      {"trusted.test/page.htm", 0},                   // no scheme
      {"http://", 0},
      {"http:///path", 0},
      {"", 0},
      // A naive check that only cuts at '/' reads each of these as a trusted host.
      {"http://evil.test?.trusted.test/", 0},
      {"http://evil.test#.trusted.test/", 0},
      {"http://evil.test\\.trusted.test/", 0},
      {"http://trusted.test@evil.test/", 0},
      {"http://user:pw@www.trusted.test/", 0},        // user information is refused outright
      {"http://evil.test%2f.trusted.test/", 0},
      {"http://javascript:x@evil.test/", 0},
      {"http://www.trusted.test:80x/", 0},
      {"http://www.trusted.test:123456/", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.view.IsUrlAllowed(c.url), c.allowed) << c.url;
  }
}

TEST(TrustedDomains, ADomainOfThreeLabelsMatchesOnlyItselfAndOneLabelMore) {
  ListFixture f;
  f.Write({"cdn.trusted.test"});
  EXPECT_EQ(f.view.IsUrlAllowed("http://cdn.trusted.test/"), 1);
  EXPECT_EQ(f.view.IsUrlAllowed("http://img.cdn.trusted.test/"), 1);
  EXPECT_EQ(f.view.IsUrlAllowed("http://a.img.cdn.trusted.test/"), 0);
  EXPECT_EQ(f.view.IsUrlAllowed("http://trusted.test/"), 0);
}

TEST(TrustedDomains, WithoutAUsableListOnlyJavascriptPasses) {
  ListFixture missing;  // no file at all
  EXPECT_EQ(missing.view.IsUrlAllowed("http://trusted.test/"), 0);
  EXPECT_EQ(missing.view.IsUrlAllowed("javascript:go()"), 1);
  EXPECT_TRUE(missing.view.ShouldCancelNavigation("http://trusted.test/"));
  EXPECT_FALSE(missing.view.ShouldCancelNavigation("javascript:go()"));

  ListFixture empty;
  empty.Write({});
  EXPECT_EQ(empty.view.IsUrlAllowed("http://trusted.test/"), 0);
  EXPECT_EQ(empty.view.IsUrlAllowed("javascript:go()"), 1);

  ListFixture wrongKey;
  wrongKey.Write({"trusted.test"});
  DomainListKey other = TestKey();
  other[0] ^= 1;
  wrongKey.view.SetDomainListKey(other);
  EXPECT_EQ(wrongKey.view.IsUrlAllowed("http://trusted.test/"), 0);
}

TEST(TrustedDomains, TheCheckOffCancelsNothing) {
  ListFixture f;
  f.view.SetDomainCheck(0);
  EXPECT_FALSE(f.view.ShouldCancelNavigation("http://evil.test/"));
  EXPECT_FALSE(f.view.ShouldCancelNavigation("ftp://evil.test/"));
}

TEST(TrustedDomains, TheListIsReadAgainAtEveryCheck) {
  ListFixture f;
  f.Write({"first.test"});
  EXPECT_EQ(f.view.IsUrlAllowed("http://www.first.test/"), 1);
  f.Write({"second.test"});
  EXPECT_EQ(f.view.IsUrlAllowed("http://www.first.test/"), 0);
  EXPECT_EQ(f.view.IsUrlAllowed("http://www.second.test/"), 1);
  ASSERT_TRUE(plat::RemoveFile(f.path));
  EXPECT_EQ(f.view.IsUrlAllowed("http://www.second.test/"), 0);
}

TEST(TrustedDomains, ListRecords) {
  ListFixture f;
  // A 63-byte domain fills a record up to its NUL; a longer one is cut to 63 bytes.
  const std::string longest = std::string(58, 'a') + ".test";
  f.Write({"One.Test", "", longest, longest + "xyz"});
  std::vector<std::string> list;
  EXPECT_EQ(f.view.LoadTrustedDomains(list), 3);
  EXPECT_EQ(list, (std::vector<std::string>{"one.test", longest, longest}));

  // A short last record is ignored; the whole records before it still count.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::ReadFileBytes(f.path, bytes), plat::FileStatus::kOk);
  bytes.resize(bytes.size() + 10, 0xAB);
  ASSERT_TRUE(plat::WriteFileBytes(f.path, bytes.data(), bytes.size()));
  EXPECT_EQ(f.view.LoadTrustedDomains(list), 3);

  // A record that deciphers without a NUL gives at most its 64 bytes.
  std::vector<uint8_t> junk(kTrustedDomainRecordSize, 0x5A);
  ASSERT_TRUE(plat::WriteFileBytes(f.path, junk.data(), junk.size()));
  EXPECT_LE(f.view.LoadTrustedDomains(list), 1);
  for (const std::string& d : list) EXPECT_LE(d.size(), kTrustedDomainRecordSize);

  // A file too large to be a list is not read.
  std::vector<uint8_t> huge((kMaxTrustedDomainRecords + 1) * kTrustedDomainRecordSize, 0);
  ASSERT_TRUE(plat::WriteFileBytes(f.path, huge.data(), huge.size()));
  EXPECT_EQ(f.view.LoadTrustedDomains(list), 0);
}

// A list written apart from this code (openssl's AES-128-ECB over zero-padded records) reads
// back as written: the seed of the fuzz target, an address, a NUL, then two records.
TEST(TrustedDomains, AListWrittenElsewhereReadsBack) {
  std::vector<uint8_t> seed;
  ASSERT_EQ(plat::ReadFileBytes(plat::FromLinuxPath(std::string(QDZV_SOURCE_DIR) +
                                                    "/fuzz/framework/trusted_domains/"
                                                    "allowed_by_first_dot"),
                                seed),
            plat::FileStatus::kOk);
  const auto nul = std::find(seed.begin(), seed.end(), 0);
  ASSERT_NE(nul, seed.end());
  const size_t at = static_cast<size_t>(nul - seed.begin()) + 1;
  const auto list = DecipherTrustedDomains(seed.data() + at, seed.size() - at, TestKey());
  EXPECT_EQ(list, (std::vector<std::string>{"trusted.test", "other.test"}));
  EXPECT_EQ(IsUrlAllowedByList("http://www.trusted.test/a.htm", list), 1);
}

TEST(TrustedDomains, KeyTexts) {
  DomainListKey key{};
  EXPECT_TRUE(ParseDomainListKey("000102030405060708090a0b0c0d0eFF", key));
  EXPECT_EQ(key[1], 1);
  EXPECT_EQ(key[15], 0xFF);
  const DomainListKey kept = key;
  for (const char* bad : {"", "0001", "000102030405060708090a0b0c0d0eFFaa",
                          "000102030405060708090a0b0c0d0eGG"}) {
    EXPECT_FALSE(ParseDomainListKey(bad, key)) << bad;
    EXPECT_EQ(key, kept) << "a refused text leaves the key alone";
  }
}

}  // namespace
