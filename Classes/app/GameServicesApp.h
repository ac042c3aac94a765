// GameServicesApp.h - the one app object of the hosted services, made by whichever service starts first.
#pragma once

#include "services/app/App.h"

// The existing app object, or a new one from default options, the game thread's Java environment and
// no activity (the native side holds none).
services::App* getOrCreateServicesApp();
