// The frame of an exported call: no exception leaves an export.  An
// exception (in practice a failed allocation) ends the call as a failure.
#pragma once

#include <new>
#include <utility>

#include "frame/last_error.h"

namespace frame {

// Runs the body of an export that returns nothing; an exception stores
// err::kNoMemory.
template <typename Body>
void GuardedExport(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    g_lastError = err::kNoMemory;
  }
}

// Runs the body of an export with a result; an exception stores err::kNoMemory
// and returns onFailure.
template <typename Result, typename Body>
Result GuardedExport(Result onFailure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    g_lastError = err::kNoMemory;
    return onFailure;
  }
}

// For the exports that report by their own result only and leave the
// last-error code alone.
template <typename Result, typename Body>
Result GuardedOwnResult(Result onFailure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return onFailure;
  }
}

}  // namespace frame
