#include "runtime/object.h"

#include <unordered_set>

namespace {

// Never freed, so objects that outlive static destruction can still leave it.
std::unordered_set<const void*>& Registry() {
  static auto* live = new std::unordered_set<const void*>();
  return *live;
}

// Set while the registry changes, so a fatal signal raised in the middle of a
// change does not make the debugger walk a half-updated table.
volatile bool registryBusy = false;

void Enter(const void* object) {
  registryBusy = true;
  Registry().insert(object);
  registryBusy = false;
}

void Leave(const void* object) {
  registryBusy = true;
  Registry().erase(object);
  registryBusy = false;
}

}  // namespace

Object::Object() { Enter(this); }
Object::Object(const Object&) { Enter(this); }
Object::~Object() { Leave(this); }

bool IsLiveObject(const void* address) {
  if (registryBusy || address == nullptr) return false;
  return Registry().count(address) != 0;
}
