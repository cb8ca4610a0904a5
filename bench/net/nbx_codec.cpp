// Encode plus decode of Nbx messages with the AES layer on, as on the game connection, beside
// the raw libcrypto AES-128-ECB and zlib crc32 over the same number of bytes.
//   small messages: bar 200,000 messages per second
//   64 KiB messages: bar 100 MB/s
#include "net/nbx_codec.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "net/nbx_frame.h"

namespace {

const uint8_t kKey[16] = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                          0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};

NbxMessage MakeMessage(size_t n) {
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 31);
  NbxMessage m;
  m.header[1] = 221080;
  SetMessageData(&m, data.data(), data.size());
  return m;
}

// Our path: body, layers and chunks, then the route block and the decode back to a message.
void EncodeDecode(benchmark::State& state, bool withFrames) {
  NbxMessage m = MakeMessage(static_cast<size_t>(state.range(0)));
  NbxBuffer chunks;
  std::vector<uint8_t> reassembled;
  struct Keep : NbxReassembler::Sink {
    void DeliverPush(const uint8_t* p, size_t n) override { message.assign(p, p + n); }
    void DeliverReply(const uint8_t*, size_t) override {}
    std::vector<uint8_t> message;
  } keep;
  NbxReassembler assembler(keep, 4u << 20);
  NbxFrameReader reader(assembler);
  NbxFrameWriter writer;
  for (auto _ : state) {
    if (!EncodeMessage(m, kKey, 128, kNbxCodecAes, 0, 4000, chunks)) state.SkipWithError("encode");
    const uint8_t* in;
    size_t inSize;
    if (withFrames) {
      writer.WriteFrames(chunks.GetData(), chunks.GetSize(), writer.NextMessageId(), false, true,
                         [&](const uint8_t* f, size_t n) { return reader.Feed(f, n) == 1; });
      in = keep.message.data();
      inSize = keep.message.size();
    } else {
      reassembled.assign(kNbxRouteBlockSize, 0);
      reassembled.insert(reassembled.end(), chunks.GetData(), chunks.GetData() + chunks.GetSize());
      in = reassembled.data();
      inSize = reassembled.size();
    }
    std::unique_ptr<NbxRouteBlock> route;
    std::unique_ptr<NbxMessage> out;
    if (!DecodeMessage(in, inSize, &route, &out, kKey, 128, kNbxCodecAes, 0, 4000, 4u << 20))
      state.SkipWithError("decode");
    benchmark::DoNotOptimize(out->data.get());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetLabel(state.range(0) <= 64 ? "bar 200k items/s" : "bar 100 MB/s");
}

void BM_NbxCodec(benchmark::State& state) {
  EncodeDecode(state, false);
}
void BM_NbxCodecWithFrames(benchmark::State& state) {
  EncodeDecode(state, true);
}

// Reference: libcrypto AES-128-ECB over the same bytes, enciphered and deciphered, with the key
// set up for each message as the codec does.
void BM_RawAesEcb(benchmark::State& state) {
  size_t n = (static_cast<size_t>(state.range(0)) + 48) / 16 * 16;  // the layers' payload
  std::vector<uint8_t> in(n, 7), mid(n), out(n);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  for (auto _ : state) {
    for (int enc = 1; enc >= 0; --enc) {
      EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
      EVP_CipherInit_ex(ctx, cipher, nullptr, kKey, nullptr, enc);
      EVP_CIPHER_CTX_set_padding(ctx, 0);
      int len = 0;
      EVP_CipherUpdate(ctx, enc ? mid.data() : out.data(), &len, enc ? in.data() : mid.data(),
                       static_cast<int>(n));
      EVP_CIPHER_CTX_free(ctx);
    }
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_free(cipher);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Reference: zlib crc32 over the same bytes.
void BM_Crc32(benchmark::State& state) {
  std::vector<uint8_t> in(static_cast<size_t>(state.range(0)), 7);
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, in.data(), static_cast<uInt>(in.size())));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// 64 data bytes: a typical request; 65536 bytes: the large case.
BENCHMARK(BM_NbxCodec)->Arg(64)->Arg(65536);
BENCHMARK(BM_NbxCodecWithFrames)->Arg(64)->Arg(65536);
BENCHMARK(BM_RawAesEcb)->Arg(64)->Arg(65536);
BENCHMARK(BM_Crc32)->Arg(64)->Arg(65536);

BENCHMARK_MAIN();
