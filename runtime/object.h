// Root classes of the framework's objects. Objects are created with new and
// live until the process ends unless their owner says otherwise; nothing in
// the program relies on an object going away earlier.
//
// Every Object enters a registry of live objects when it is built and leaves
// it when it goes away, so the debugger prompt after a runtime error can tell
// whether an address names a live object without reading that address.
#pragma once

class Object {
 public:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) = default;
  virtual ~Object();
};

// Base of everything the framework throws. Thrown by value, caught by
// reference; one that nobody catches ends the process (see ReportUncaught).
class ThrowableObject : public Object {};

// True when address is the start of an Object that exists now. Only the
// registry is consulted; the address itself is never read.
bool IsLiveObject(const void* address);
