// CLandlordGameInfo: the client's one store of table and hand state. It keeps the server's
// game-data block of the table (LandlordGameData), the hand-result block, the framework's table
// block with its per-chair started flags, the cards-shown flag and the deposit-section table.
// The notification handlers fill it, the views and the framework (through IGameData) read it.
// It draws nothing and sends nothing. Every body it takes is copied within its own bounds: a
// short body fills what it holds and zeroes the rest of the target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/game_app.h"
#include "table/hand_records.h"
#include "table/landlord_game_data.h"

class CLandlordGameInfo : public IGameData {
 public:
  // The framework's table block and the eight chair status words at its byte 20.
  static constexpr size_t kTableBlockBytes = 1096;
  static constexpr size_t kChairStatusByte = 20;
  static constexpr int kStatusChairs = 8;
  static constexpr int32_t kChairStarted = 0x2;
  // Table status bits of game-data word 15.
  static constexpr int32_t kStatusPlaying = 0x1;
  // The first 192 bytes of a hand start are game-data words 0-47.
  static constexpr size_t kHandStartBytes = sizeof(GameHeader);
  static constexpr size_t kHandResultBytes = kLandlordHandResultBytes;
  // Deposit sections: record 0 is the room itself, records 1-3 come from the server.
  static constexpr int kSectionRecords = 4;
  static constexpr int kSectionWords = 9;
  static constexpr int kSectionWordsKept = 7;
  static constexpr int kMaxServerSections = 3;
  static constexpr int kSectionMinSilver = 1;  // record word: the section's minimum silver
  static constexpr int kSectionWeight = 4;     // record word summed into record 0
  static constexpr int kRoomSectionWeightFactor = 7;
  // The section notification: current index, header word, count, then 36-byte records.
  static constexpr size_t kSectionsCurrentByte = 0;
  static constexpr size_t kSectionsHeaderByte = 4;
  static constexpr size_t kSectionsCountByte = 8;
  static constexpr size_t kSectionsFirstRecordByte = 28;
  static constexpr size_t kSectionRecordBytes = 4 * kSectionWords;
  // The auction kind of word 47: points, otherwise calling and robbing.
  static constexpr int32_t kAuctionByPoints = 0;
  // Word 46's lowest byte: high nibble 1 = wildcard mode, low nibble = the wildcard rank.
  static constexpr int32_t kRazzModeNibble = 0x10;
  // The card value the rank functions treat as the level (the 2).
  static constexpr int kLevelValue = 1;

  using SectionRecord = std::array<int32_t, kSectionWords>;

  CLandlordGameInfo();
  ~CLandlordGameInfo() override;

  // ---- IGameData: words 1 (forced-quit requests) and 2 (tick of the last one).
  int32_t GetWord(int index) const override;
  void SetWord(int index, int32_t value) override;
  // Sets words 1 and 2 to 0; the started flags and the blocks stay.
  void Reset() override;
  int32_t GetBaseSilver() const override;  // word 9

  // ---- The store's operations, in slot order.
  virtual int IsPlaying() const;  // 1 when bit 0x1 of word 15 is set
  virtual int32_t GetWord12() const;
  virtual int IsPlayerStarted(int chair) const;
  virtual int32_t GetTableStatus() const;  // word 15
  virtual void SetTableStatus(int32_t value);
  virtual int32_t GetHandNumber() const;  // word 8
  virtual int32_t GetBaseScore() const;   // word 10
  virtual int32_t GetCurrentChair() const;  // word 14
  virtual int32_t GetBankerChair() const;   // word 13
  // Zeroes the game data and gives it the table's defaults.
  virtual void ResetGameData();
  virtual void SetCurrentChair(int32_t chair);
  // Marks the chair in word 3 of a start record as started and returns it. A chair outside
  // 0-7 changes nothing; a record shorter than four words gives -1.
  virtual int32_t MarkPlayerStarted(const uint8_t* record, size_t length);
  // Clears the started bit of all eight chairs; words 1 and 2 stay.
  virtual void ClearStartedFlags();
  virtual uint8_t* GetHandResult();
  virtual LandlordGameData* GetGameData();
  virtual int32_t GetAuctionKind() const;  // word 47
  virtual void SetBankerChair(int32_t chair);
  virtual int32_t GetWord17() const;
  virtual int32_t GetWord18() const;
  virtual int GetLevelValue() const;    // always kLevelValue
  virtual int32_t GetTurnSeconds() const;  // word 16
  // Clears the started flags, takes the first 192 bytes as words 0-47 and zeroes the hand
  // result; returns 0.
  virtual int StartHand(const uint8_t* body, size_t length);
  // Word 15 = 0 (the whole status, not only the playing bit), then the body becomes the hand
  // result.
  virtual void SetHandResult(const uint8_t* body, size_t length);
  virtual void SetBidPoints(int32_t points);  // word 40
  virtual int32_t GetBidPoints() const;

  // ---- Wildcard mode (word 46).
  int IsRazzMode() const;
  int GetRazzRank() const;

  // ---- Deposit sections.
  // Takes a section notification: the current index, the header word, up to three records
  // (a larger count is 3; records the body does not hold are not taken), and rebuilds record 0
  // from the room's minimum silver (the application's, 0 without one) and 7 times the sum of
  // the records' word 4 (held to the 32-bit range).
  void SetDepositSections(const uint8_t* body, size_t length);
  void SetDepositSections(const uint8_t* body, size_t length, int32_t roomMinSilver);
  void SetCurrentSection(int32_t index) { currentSection_ = index; }
  void SetSectionsEnabled(int flag) { sectionsEnabled_ = flag != 0 ? 1 : 0; }
  int32_t GetCurrentSection() const { return currentSection_; }
  int32_t GetSectionCount() const { return sectionCount_; }
  int32_t GetSectionHeader() const { return sectionHeader_; }
  int AreSectionsEnabled() const { return sectionsEnabled_; }
  // Record 0-3; an index out of range gives a zero record.
  const SectionRecord& GetSection(int index) const;

  // The chair's status word in the table block (0x2 started, 0x40 waiting for other players);
  // a chair outside the block reads 0 and is not written.
  int32_t GetChairStatusWord(int chair) const {
    return chair >= 0 && chair < kStatusChairs ? ChairStatus(chair) : 0;
  }
  void SetChairStatusWord(int chair, int32_t value) {
    if (chair >= 0 && chair < kStatusChairs) SetChairStatus(chair, value);
  }

  // ---- Cards shown in this hand (set and cleared by the views).
  int GetCardsShownFlag() const { return cardsShown_; }
  void SetCardsShownFlag(int flag) { cardsShown_ = flag != 0 ? 1 : 0; }

  // ---- The blocks as the application's data slots hand them out.
  GameDataBlock TableBlock() { return {tableBlock_.data(), tableBlock_.size()}; }
  GameDataBlock GameDataBytes();
  const uint8_t* TableBlockBytes() const { return tableBlock_.data(); }

 private:
  int32_t ChairStatus(int chair) const;
  void SetChairStatus(int chair, int32_t value);

  std::array<int32_t, 2> words_{};  // IGameData words 1 and 2
  std::array<uint8_t, kTableBlockBytes> tableBlock_{};
  LandlordGameData gameData_{};
  std::array<uint8_t, kHandResultBytes> handResult_{};
  int cardsShown_ = 0;
  std::array<SectionRecord, kSectionRecords> sections_{};
  int32_t currentSection_ = 0;
  int32_t sectionCount_ = 0;
  int32_t sectionHeader_ = 0;
  int sectionsEnabled_ = 0;
};
