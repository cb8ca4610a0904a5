// qdzv: the landlord client. The hall starts it with its one command-line argument; a replay
// file named there plays without hall or server.
#include <memory>
#include <string>

#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_frame.h"
#include "platform/fs.h"
#include "platform/loop.h"

int main(int argc, char** argv) {
  plat::EnsureThreadQueue();
  // The landlord frame: the skin packs, the side bars and the landlord table as its children.
  GameApp::SetFramePanelFactory([] { return std::make_unique<CLandlordFrame>(); });
  CLandlordApp app;
  const std::string argument = argc > 1 ? argv[1] : "";
  app.SetProcessCommandLine(argument);
  app.SetWholeCommandLine(plat::GetExePath() + " " + argument);
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 0;
  }
  const int code = plat::RunLoop();
  app.ExitInstance();
  return code;
}
