// Engine event codes: the one list of the codes 19840323 to 19840405 that engine objects, the
// input module and the client's panels exchange in EngineEvent records. Every engine code has
// one name here, and code and tests use the names; command codes from kFirstCommandCode up are
// chosen by each widget or panel for itself and are not listed here.
#pragma once

#include <cstdint>

namespace engine {

// The lowest engine code. Engine windows take their timer ids from a process-wide counter that
// starts here (the first window 19840323, the next 19840324, ...).
inline constexpr uint32_t kFirstEngineCode = 19840323;

// --- Input codes, raised by the input module on the objects that subscribed to them ---
// The wparam and lparam are the subscription's own; an lparam of 0 is replaced by a copy of the
// input state (InputState, engine/core/event.h).
inline constexpr uint32_t kInputEnter = 19840325;     // pointer entered the object
inline constexpr uint32_t kInputLeave = 19840326;     // pointer left the object
inline constexpr uint32_t kInputMove = 19840327;      // pointer moved with no button held
inline constexpr uint32_t kInputLDown = 19840328;     // left button pressed
inline constexpr uint32_t kInputLUp = 19840329;       // left button released
inline constexpr uint32_t kInputLClick = 19840330;    // left button released over the object
inline constexpr uint32_t kInputLDrag = 19840331;     // pointer moved with the left button held
inline constexpr uint32_t kInputRDown = 19840332;     // right button pressed
inline constexpr uint32_t kInputRUp = 19840333;       // right button released
inline constexpr uint32_t kInputRClick = 19840334;    // right button released over the object
inline constexpr uint32_t kInputRDrag = 19840335;     // pointer moved with the right button held
inline constexpr uint32_t kInputButtonUp = 19840336;  // some button was released
inline constexpr uint32_t kInputDoubleClick = 19840337;
inline constexpr uint32_t kInputHover = 19840338;     // the pointer rested for the hover delay
inline constexpr uint32_t kInputHoverEnd = 19840339;  // the pointer moved after a hover
inline constexpr uint32_t kInputMButton = 19840340;   // middle button pressed, and released
// 19840341 is not raised.
inline constexpr uint32_t kInputWheelForward = 19840342;
inline constexpr uint32_t kInputWheelBackward = 19840343;
// 19840344 is not raised.
inline constexpr uint32_t kInputKeyDown = 19840345;
inline constexpr uint32_t kInputKeyUp = 19840346;
inline constexpr uint32_t kInputChar = 19840347;        // a typed character (InputState::character)
inline constexpr uint32_t kInputFirstPress = 19840348;  // first left press since focus came back
inline constexpr uint32_t kInputWindowLostFocus = 19840349;
inline constexpr uint32_t kInputWindowEnter = 19840350;
inline constexpr uint32_t kInputWindowLeave = 19840351;
inline constexpr uint32_t kInputGotFocus = 19840352;   // the object gained the keyboard focus
inline constexpr uint32_t kInputLostFocus = 19840353;  // the object lost the keyboard focus

// The input codes are the closed range between these two.
inline constexpr uint32_t kFirstInputCode = kInputEnter;
inline constexpr uint32_t kLastInputCode = kInputLostFocus;

// --- Codes of the engine's objects ---
// ControlBase::Enable hands these to the control's own handler.
inline constexpr uint32_t kEventEnabled = 19840355;
inline constexpr uint32_t kEventDisabled = 19840356;
// Sent to the object named "object_cursor" (when there is one) instead of changing the system
// cursor: show the hand, show the arrow.
inline constexpr uint32_t kEventCursorHand = 19840357;
inline constexpr uint32_t kEventCursorArrow = 19840358;
// Sent at once by the input module to the object named "object_cursor" when the cursor is to
// be set.
inline constexpr uint32_t kEventSetCursor = 19840360;
// A scroll bar's thumb moved or its track was pressed, and a progress bar's thumb is being
// dragged: wparam points to three doubles {position, page, total} that live only during the
// delivery.
inline constexpr uint32_t kEventScrollMoved = 19840362;
// A scroll bar's arrow buttons were clicked; the owner scrolls and sets the bar's numbers.
inline constexpr uint32_t kEventScrollRightArrow = 19840363;
inline constexpr uint32_t kEventScrollLeftArrow = 19840364;
inline constexpr uint32_t kEventScrollUpArrow = 19840365;
inline constexpr uint32_t kEventScrollDownArrow = 19840366;
// The code into which Entity::EnableDrag maps kInputLDrag; same lparam. The default handler
// moves the entity by the movement.
inline constexpr uint32_t kEventDragStep = 19840372;
// A progress bar's value was set by a click or at the end of a drag: wparam points to the new
// value (a double).
inline constexpr uint32_t kEventProgressChanged = 19840374;
// Show and hide requests: the default handler shows or hides the receiver and refreshes it. A
// tool tip takes them as "show near the entity whose address is in wparam" and "hide".
inline constexpr uint32_t kEventShow = 19840375;
inline constexpr uint32_t kEventHide = 19840376;
// Notices whose wparam is a heap text (allocated with new char[]) that the default handler
// frees; kEventNotice is the core's default notice code (setting 17).
inline constexpr uint32_t kEventNotice = 19840388;
inline constexpr uint32_t kEventNoticeFree = 19840389;
// A message board's own buttons and countdown.
inline constexpr uint32_t kEventBoardOk = 19840392;
inline constexpr uint32_t kEventBoardCancel = 19840393;
inline constexpr uint32_t kEventBoardCountdownTick = 19840394;  // one a second

// --- Codes in the engine's range that the client's panels give their own buttons ---
inline constexpr uint32_t kEventGameSetOk = 19840378;         // game settings panel: apply
inline constexpr uint32_t kEventGameSetCancel = 19840379;     // game settings panel: drop edits
inline constexpr uint32_t kEventFacePagePrevious = 19840384;  // face picker: previous page
inline constexpr uint32_t kEventFacePageNext = 19840385;      // face picker: next page
// The side bar's buttons, sent to the object named "SubSystem".
inline constexpr uint32_t kEventSideBarClearChat = 19840395;
inline constexpr uint32_t kEventSideBarFaces = 19840396;
inline constexpr uint32_t kEventSideBarScreenshot = 19840397;
inline constexpr uint32_t kEventSideBarComplaint = 19840398;
inline constexpr uint32_t kEventSideBarSafeBox = 19840399;
inline constexpr uint32_t kEventSideBarNothing = 19840400;  // swallowed: does nothing
inline constexpr uint32_t kEventSideBarMatchList = 19840401;
// The advert bar: its two tabs, its own fallback timer, a press on its score grid.
inline constexpr uint32_t kEventAdvertTab = 19840402;
inline constexpr uint32_t kEventAdvertScoreTab = 19840403;
inline constexpr uint32_t kEventAdvertFallbackTimer = 19840404;
inline constexpr uint32_t kEventAdvertScorePressed = 19840405;

// The highest engine code.
inline constexpr uint32_t kLastEngineCode = kEventAdvertScorePressed;

// Command codes that widgets, panels and views define start here.
inline constexpr uint32_t kFirstCommandCode = 80000001;

inline constexpr bool IsInputCode(uint32_t code) {
  return code >= kFirstInputCode && code <= kLastInputCode;
}

}  // namespace engine
