// Window, control and notification constants of the dialog model, with the
// values of the Win32 interface (templates and callers carry them as data).
#pragma once

#include "platform/win32/types.h"

// Results of modal runs and message boxes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_DISABLED = 0x08000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_BORDER = 0x00800000u;
inline constexpr DWORD WS_VSCROLL = 0x00200000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_GROUP = 0x00020000u;
inline constexpr DWORD WS_TABSTOP = 0x00010000u;

// Dialog styles.
inline constexpr DWORD DS_SYSMODAL = 0x02u;
inline constexpr DWORD DS_SETFONT = 0x40u;
inline constexpr DWORD DS_MODALFRAME = 0x80u;

// Control styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0u;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1u;
inline constexpr DWORD BS_GROUPBOX = 0x7u;
inline constexpr DWORD BS_TYPEMASK = 0xFu;
inline constexpr DWORD ES_LEFT = 0x0u;
inline constexpr DWORD ES_PASSWORD = 0x20u;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80u;
inline constexpr DWORD SS_LEFT = 0x0u;
inline constexpr DWORD SS_BITMAP = 0xEu;
inline constexpr DWORD LVS_REPORT = 0x1u;
inline constexpr DWORD LVS_SINGLESEL = 0x4u;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x8u;
inline constexpr DWORD LVS_ALIGNLEFT = 0x800u;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3u;

// List-view extended styles, column formats, item states.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1u;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20u;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr UINT LVIS_FOCUSED = 0x1u;
inline constexpr UINT LVIS_SELECTED = 0x2u;
inline constexpr UINT LVIF_STATE = 0x8u;
inline constexpr int LVSIL_SMALL = 1;

// Image lists.
inline constexpr UINT ILC_MASK = 0x1u;
inline constexpr UINT ILC_COLOR24 = 0x18u;

// Notification codes.
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);

// Message boxes.
inline constexpr UINT MB_OK = 0x0u;
inline constexpr UINT MB_ICONWARNING = 0x30u;
