// qdzv: the landlord client. The hall starts it with its one command-line argument.
#include <memory>

#include "game/landlord_app.h"
#include "panels/game_frame.h"
#include "platform/loop.h"

int main(int argc, char** argv) {
  plat::EnsureThreadQueue();
  GameApp::SetFramePanelFactory([] { return std::make_unique<CGameFrame>(); });
  LandlordApp app;
  app.SetProcessCommandLine(argc > 1 ? argv[1] : "");
  if (!app.InitInstance() || !app.CreateMainWindow()) {
    app.ExitInstance();
    return 0;
  }
  const int code = plat::RunLoop();
  app.ExitInstance();
  return code;
}
