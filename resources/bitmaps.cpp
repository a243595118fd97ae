// The library's bitmaps (the BMP files beside this source, embedded at
// build time).
#include <cstddef>

#include "platform/ui/dialog_template.h"
#include "resources/resource.h"

namespace resources_data {
extern const unsigned char resource_banner_bmp[];
extern const size_t resource_banner_bmp_size;
extern const unsigned char resource_cert_icon_bmp[];
extern const size_t resource_cert_icon_bmp_size;
}  // namespace resources_data

namespace platform::ui {

std::optional<BitmapBytes> LibraryBitmapBytes(int id) {
  using namespace resources_data;
  switch (id) {
    case IDB_BANNER:
      return BitmapBytes{resource_banner_bmp, resource_banner_bmp_size};
    case IDB_CERT_ICON:
      return BitmapBytes{resource_cert_icon_bmp, resource_cert_icon_bmp_size};
    default:
      return std::nullopt;
  }
}

}  // namespace platform::ui
