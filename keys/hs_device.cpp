#include "keys/hs_device.h"

#include <algorithm>

#include "keys/skf_library.h"

namespace hs {
namespace {

constexpr size_t kContainerListBytes = 128;

}  // namespace

bool ReaderNames(std::vector<std::string>& readers) {
  readers.clear();
  int length = 0, count = 0;
  if (ListReaders(nullptr, &length, &count) != kOk || length <= 0) return false;
  std::vector<char> list(static_cast<size_t>(length), '\0');
  if (ListReaders(list.data(), &length, &count) != kOk) return false;
  readers = SplitSkfNames(list.data(), static_cast<size_t>(std::max(length, 0)), list.size());
  return true;
}

bool ContainerNames(const Connection& device, std::vector<std::string>& names) {
  names.clear();
  char list[kContainerListBytes] = {};
  int length = sizeof list, count = 0;
  if (ListContainers(device.get(), list, &length, &count) != kOk) return false;
  names = SplitSkfNames(list, static_cast<size_t>(std::max(length, 0)), sizeof list);
  return true;
}

}  // namespace hs
