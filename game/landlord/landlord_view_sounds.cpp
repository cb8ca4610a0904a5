// The landlord view's announcement of a play: the spoken card type or rank (with the female
// voices for a female player), the airplane, bomb and rocket effects, or the plain throw sound.
#include <algorithm>
#include <string>

#include "framework/game_app.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_play_rules.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "net/hall_records.h"
#include "table/table_requests.h"

// Speaks one line for a play. A non-zero `leadFlag` marks a play that opens a round, and VoiceName
// picks the sound from it together with the type, the naming card and the sex. The body is read by
// ThrowRequest's word indexes without a length, so the caller must pass the whole word array, as
// OnCardsThrown does. A null body or a chair outside the table stays silent.
void CLandlordView::PlayCardTypeVoice(int leadFlag, const int32_t* body) {
  if (body == nullptr) return;
  const int chair = body[ThrowRequest::kChair];
  if (chair < 0 || chair >= kSeats) return;
  const int32_t type = body[ThrowRequest::kType];
  const int32_t* cards = body + ThrowRequest::kCards;
  int32_t nameCard = cards[0];
  // For other types the first card names the play. A pair goes through RazzPairVoiceCard instead,
  // which needs both cards in a record to choose the one to be spoken.
  if (type == CT_PAIR) {
    CardTypeRecord pair;
    StartRecord(pair, type, 0, 0, 2);
    std::copy(cards, cards + 2, pair.cards);
    nameCard = RazzPairVoiceCard(pair);
  }
  GameApp* app = GetApp();
  const bool female = app != nullptr && app->ChairRecord(chair).Sex() != 0;
  const std::string name = landlordplay::VoiceName(type, leadFlag != 0, nameCard, female);
  // A play without a voice of its own still makes the throw sound, so no accepted body passes in
  // silence.
  PlaySound(name.empty() ? "Snd_Throw" : name.c_str(), 1, nullptr);
}

// Stands in for both the voice and the animation: OnCardsThrown calls either this or those two,
// depending on GetUnLikeTip.
void CLandlordView::PlayPlainThrowSound(int /*chair*/, int32_t type, int /*count*/) {
  PlaySound(landlordplay::PlainThrowSound(type), 1, nullptr);
}

void CLandlordView::PlayCardTypeAnimation(const int32_t* body) {
  if (body == nullptr) return;
  const int chair = body[ThrowRequest::kChair];
  if (chair < 0 || chair >= kSeats) return;
  // The type alone decides picture, place and sound. The chair only decides on which board the
  // picture appears.
  const landlordplay::PlayEffect effect = landlordplay::EffectOf(body[ThrowRequest::kType]);
  auto* board = dynamic_cast<CLandlordPlayerBoard*>(GetBoard(SeatToView(chair)));
  if (board != nullptr) {
    switch (effect.place) {
      case landlordplay::EffectPlace::kAirplanePath: {
        CardPoint from, to;
        board->GetAirplanePath(&from, &to);
        board->FlyEffect(effect.picture, from.x, from.y, to.x, to.y);
        break;
      }
      case landlordplay::EffectPlace::kBombPoint: {
        const CardPoint p = board->GetBombEffectPoint();
        board->PlayEffect(effect.picture, p.x, p.y);
        break;
      }
      case landlordplay::EffectPlace::kRocketPoint: {
        const CardPoint p = board->GetRocketEffectPoint();
        board->PlayEffect(effect.picture, p.x, p.y);
        break;
      }
      case landlordplay::EffectPlace::kNone:
        break;
    }
  }
  // Outside the board test, so the sound does not depend on a board being found or on the effect
  // having a picture.
  PlaySound(effect.sound, 1, nullptr);
}
