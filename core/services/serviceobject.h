// IServiceObject, the manager service interface, and ServiceNameVisitor.
#pragma once

#include "base/dktypes.h"

// Receives the names of the services that one service depends on.
class ServiceNameVisitor {
 public:
  virtual void Visit(const char* name) = 0;

 protected:
  ~ServiceNameVisitor() = default;
};

// A manager service: one statically allocated singleton per manager, with no data of its own
// (its state lives in its manager's statics). Slot order: Start, Stop, Name, Dependencies.
// Nothing constructs, copies or deletes a service, so the interface has no virtual destructor
// and every singleton is constant-initialised: usable from any static initialiser.
class IServiceObject {
 public:
  virtual MgErr Start() = 0;
  virtual MgErr Stop() = 0;
  virtual const char* Name() = 0;
  // Visits, in order, each service that must be started before this one.
  virtual void Dependencies(ServiceNameVisitor& visitor) = 0;

 protected:
  constexpr IServiceObject() = default;
  ~IServiceObject() = default;
  IServiceObject(const IServiceObject&) = delete;
  IServiceObject& operator=(const IServiceObject&) = delete;
};
