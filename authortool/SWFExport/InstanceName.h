// Instance names of stage objects, read and written through one pair of
// calls whatever class keeps them.
#pragma once

#include "mivrel/String.h"

class CPicObj;

class CInstanceName {
 public:
  // The object's instance name; false (name unchanged) for an object that has
  // none.
  static bool GetInstanceName(CPicObj* object, CString& name);
  // False for an object that cannot have one.
  static bool SetInstanceName(CPicObj* object, const CString& name);
};
