// Root classes of the framework's objects. Objects are created with new and
// live until the process ends unless their owner says otherwise; nothing in
// the program relies on an object going away earlier.
#pragma once

class Object {
 public:
  virtual ~Object() = default;
};

// Base of everything the framework throws. Thrown by value, caught by
// reference; one that nobody catches ends the process (see ReportUncaught).
class ThrowableObject : public Object {};
