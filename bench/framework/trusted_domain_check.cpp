// The trusted-domain check of the web views, which reads and deciphers its list file at every
// check, with a 1,000-record list whose only matching domain is the last record, beside one
// plain read of the same file and one libcrypto AES-128-ECB decipher of its bytes in the same
// run.
//   check: bar 200 microseconds a check
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/trusted_domains.h"
#include "platform/fs.h"

namespace {

constexpr int kRecords = 1000;

// A scratch folder holding the list file for the whole run.
struct ListFile {
  ListFile() {
    char pattern[] = "/tmp/qdzv-domain-bench-XXXXXX";
    if (mkdtemp(pattern)) folder = pattern;
    path = plat::FromLinuxPath(folder + "/domain.dat");
    ParseDomainListKey("00112233445566778899aabbccddeeff", key);
    std::vector<std::string> domains;
    for (int i = 0; i < kRecords - 1; ++i) domains.push_back("site" + std::to_string(i) + ".test");
    domains.push_back("trusted.test");
    ok = !folder.empty() && WriteTrustedDomainFile(path, key, domains);
  }
  ~ListFile() {
    if (!folder.empty()) {
      plat::RemoveFile(path);
      rmdir(folder.c_str());
    }
  }
  std::string folder;
  std::string path;
  DomainListKey key{};
  bool ok = false;
};

ListFile& List() {
  static ListFile list;
  return list;
}

void BM_TrustedDomainCheck(benchmark::State& state) {
  if (!List().ok) {
    state.SkipWithError("list file");
    return;
  }
  CFixHtmlView view;
  view.SetDomainCheck(1);
  view.SetDomainListPath(List().path);
  view.SetDomainListKey(List().key);
  for (auto _ : state) {
    // The host is found through its last two labels: every rule runs over the whole list.
    if (view.IsUrlAllowed("http://a.www.trusted.test/page.htm") != 1) {
      state.SkipWithError("not allowed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("bar 200 us a check");
}

// Reference: one read of the file with stdio and one decipher of its bytes with libcrypto.
void BM_ReadAndDecipherWithLibcrypto(benchmark::State& state) {
  if (!List().ok) {
    state.SkipWithError("list file");
    return;
  }
  std::vector<uint8_t> in(kRecords * kTrustedDomainRecordSize), out(in.size());
  const std::string linuxPath = plat::ToLinuxPath(List().path);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  for (auto _ : state) {
    FILE* f = std::fopen(linuxPath.c_str(), "rb");
    const size_t got = f ? std::fread(in.data(), 1, in.size(), f) : 0;
    if (f) std::fclose(f);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, cipher, nullptr, List().key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    EVP_DecryptUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(got));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_free(cipher);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TrustedDomainCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndDecipherWithLibcrypto)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
