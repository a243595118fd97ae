// Races between processes, bounded: children forked from the test process
// start together, each reports one line, and one that has not ended in time
// is killed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs body(i) for i = 0 .. count-1, each in a process of its own, all let
// go at once.  The results are in the order of i; a child that died gives
// "<died>", one still running after timeoutSeconds "<timeout>".  The
// children end with _exit: nothing of the test process's own exit runs.
std::vector<std::string> RaceChildren(int count, const std::function<std::string(int)>& body,
                                      int timeoutSeconds = 120);

// The ids of the user "nobody" and the group "nogroup" (or "nobody").
struct Nobody {
  unsigned uid = 0, gid = 0;
  bool found = false;
};
Nobody FindNobody();

// In a child: becomes that user without supplementary groups (no-op unless
// root).  False when it cannot.
bool DropTo(const Nobody& user);

}  // namespace testsupport
