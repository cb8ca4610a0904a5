/*
 * Hands the base class its fixed name, port and version.
 */
#include "game/landlord_app.h"

LandlordApp::LandlordApp() : GameApp("qdzv", kDefaultPort, kVersionMajor, kVersionMinor) {}
