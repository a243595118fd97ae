#include "keys/hs_device.h"

#include <algorithm>
#include <climits>

#include "keys/skf_library.h"

namespace hs {

bool ReaderNames(std::vector<std::string>& readers) {
  readers.clear();
  int length = 0, count = 0;
  if (ListReaders(nullptr, &length, &count) != kOk || length <= 0) return false;
  std::vector<char> list(static_cast<size_t>(length), '\0');
  if (ListReaders(list.data(), &length, &count) != kOk) return false;
  readers = SplitSkfNames(list.data(), static_cast<size_t>(std::max(length, 0)), list.size());
  return true;
}

bool ContainerNames(const Connection& device, std::vector<std::string>& names, size_t listBytes) {
  names.clear();
  std::vector<char> list(listBytes, '\0');
  int length = static_cast<int>(std::min<size_t>(listBytes, INT_MAX)), count = 0;
  if (ListContainers(device.get(), list.data(), &length, &count) != kOk) return false;
  names = SplitSkfNames(list.data(), static_cast<size_t>(std::max(length, 0)), list.size());
  return true;
}

}  // namespace hs
