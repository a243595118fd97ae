// Ids of the library's own resources.
#pragma once

// Dialog templates.
inline constexpr int IDD_SELECT_CERT = 1000;
inline constexpr int IDD_INPUT_PIN = 1007;

// Bitmaps.
inline constexpr int IDB_BANNER = 1004;     // 294 x 70, the selection dialog's banner
inline constexpr int IDB_CERT_ICON = 1006;  // 16 x 16, list icon, black is transparent

// Controls of the selection dialog.
inline constexpr int IDC_VIEW_CERT = 3;
inline constexpr int IDC_CERT_LIST = 1003;
inline constexpr int IDC_REFRESH = 1004;
inline constexpr int IDC_CERT_FILTER = 1005;
inline constexpr int IDC_VENDOR = 1007;

// Controls of the PIN dialog.
inline constexpr int IDC_PIN = 1009;
