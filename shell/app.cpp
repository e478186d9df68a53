/*
 * Constructing the application sets both globals; the game must already exist to receive the
 * delegate.
 */
#include "shell/app.h"

#include "runtime/runtime_error.h"
#include "shell/game.h"

c_App::c_App() {
  if (appInstance) RaiseError(u"App has already been created");
  appInstance = this;
  gameDelegate = new c_GameDelegate();
  if (currentGame) currentGame->SetDelegate(gameDelegate);
}
