// The library's dialog templates.
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"
#include "resources/resource.h"

namespace platform::ui {
namespace {

using K = ControlKind;

const DialogTemplate kInputPin{
    IDD_INPUT_PIN,
    "请输入PIN码：",
    233,
    89,
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    "宋体",
    9,
    400,
    {
        {-1, K::kStatic, "口令：", {42, 27, 25, 8}, SS_LEFT},
        {IDC_PIN, K::kEdit, "", {70, 24, 122, 14}, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {IDOK, K::kButton, "确定", {59, 51, 50, 14}, BS_DEFPUSHBUTTON | WS_DISABLED | WS_TABSTOP},
        {IDCANCEL, K::kButton, "取消", {123, 51, 50, 14}, WS_TABSTOP},
    },
    {},
};

const DialogTemplate kSelectCert{
    IDD_SELECT_CERT,
    "选择个人证书",
    316,
    241,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_SYSMODAL,
    0,
    "宋体",
    9,
    400,
    {
        {IDOK, K::kButton, "确定", {148, 220, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, K::kButton, "取消", {203, 220, 50, 14}, WS_TABSTOP},
        {-1, K::kButton, "证书列表", {7, 60, 302, 153}, BS_GROUPBOX},
        {IDC_CERT_LIST, K::kListView, "", {7, 71, 302, 119},
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP},
        {IDC_VIEW_CERT, K::kButton, "查看", {258, 220, 50, 14}, WS_TABSTOP},
        {IDC_REFRESH, K::kButton, "刷新", {226, 42, 66, 14}, WS_TABSTOP},
        {IDC_CERT_FILTER, K::kComboBox, "", {226, 25, 66, 52}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {-1, K::kStatic, "", {7, 7, 196, 47}, SS_BITMAP, IDB_BANNER},
        {-1, K::kButton, "更新证书", {209, 7, 100, 57}, BS_GROUPBOX},
        {IDC_VENDOR, K::kStatic, "", {7, 197, 302, 12}, SS_LEFT | WS_GROUP},
    },
    {
        {IDC_CERT_FILTER, "Key证书"},
        {IDC_CERT_FILTER, "数字证书"},
    },
};

}  // namespace

const DialogTemplate* LibraryDialogTemplate(int id) {
  for (const DialogTemplate* t : {&kInputPin, &kSelectCert}) {
    if (t->id == id) return t;
  }
  return nullptr;
}

}  // namespace platform::ui
