#include "shell/app.h"

#include "shell/game.h"
#include "shell/runtime/runtime_error.h"

c_App::c_App() {
  if (appInstance) RaiseError(u"App has already been created");
  appInstance = this;
  gameDelegate = new c_GameDelegate();
  if (currentGame) currentGame->SetDelegate(gameDelegate);
}
